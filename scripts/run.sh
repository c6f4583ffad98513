#!/usr/bin/env bash
# Builds everything, lays out a ready program folder under out/program (programs,
# sample key files, CheckOut tree) and starts the agent there. Without a display the
# agent runs under Xvfb, a screenshot is saved and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
PROG=out/program
mkdir -p "$PROG"
for d in KVD TLS RST LOGS TEMP TMP_KVD TMP_TLS TMP_RST; do mkdir -p "$PROG/CheckOut/$d"; done
for exe in Kex2025A Kex2025; do
  f=$(find build/release -maxdepth 4 -type f -name "$exe" -perm -u+x | head -n 1)
  [ -n "$f" ] && cp -f "$f" "$PROG/"
done
if [ -d build/release/sample ]; then cp -f build/release/sample/* "$PROG/"; fi
echo "Program folder: $(pwd)/$PROG"
if [ ! -x "$PROG/Kex2025A" ]; then
  echo "The agent program is not built yet; the program folder is ready."
  exit 0
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$PROG/Kex2025A" "$@"
fi
SHOT="$(pwd)/out/agent-screenshot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  '$PROG/Kex2025A' $* &
  pid=\$!
  sleep 4
  import -window root '$SHOT' || true
  kill \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true
"
echo "No display: the agent ran under Xvfb; screenshot saved to $SHOT"
