#!/usr/bin/env bash
# Builds the two programs and the sample data, lays out a ready program folder under
# out/program (programs, sample key files, CheckOut tree with a few generated per-PC
# files) and starts the collector there; `bash scripts/run.sh --agent` starts the agent
# instead. Without a display the program runs under Xvfb, a screenshot is saved and
# its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
WHICH=Kex2025
if [ "${1:-}" = "--agent" ]; then WHICH=Kex2025A; shift; fi
bash scripts/deps.sh
# Configured once; afterwards the build itself re-runs CMake when a CMake file changed.
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only what the run needs, not every test and benchmark.
cmake --build build/release -j "$(nproc)" --target Kex2025 Kex2025A kex-kvdgen kex_sample_keyfiles
PROG=out/program
mkdir -p "$PROG"
for d in KVD TLS RST LOGS TEMP TMP_KVD TMP_TLS TMP_RST; do mkdir -p "$PROG/CheckOut/$d"; done
# Files are put in place only when they differ, under a new name renamed over the old
# one. A program file that a running program was started from is never replaced: its
# process would lose its own file (and the version record read from it).
running_from() {
  local target p
  target=$(readlink -f "$1")
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$target" ] && { echo "${p#/proc/}"; return 0; }
  done
  return 1
}
place() {
  local src=$1 dst=$PROG/$(basename "$1") pid
  cmp -s "$src" "$dst" && return 0
  if [ -e "$dst" ] && pid=$(running_from "$dst"); then
    echo "$dst is running (process $pid) and was rebuilt: close it, then run this again." >&2
    exit 1
  fi
  cp -p "$src" "$dst.new.$$"
  mv -f "$dst.new.$$" "$dst"
}
for f in build/release/collector/shell/app/Kex2025 build/release/agent/app/Kex2025A build/release/sample/*; do
  place "$f"
done
# A handful of per-PC files for the collector's panes (kept when already there).
if ! ls "$PROG/CheckOut/KVD/"*.kvd >/dev/null 2>&1; then
  build/release/tools/kvdgen/kex-kvdgen --pcs 5 --rows 60 "$PROG/CheckOut/KVD" >/dev/null
fi
echo "Program folder: $(pwd)/$PROG"
if [ -n "${DISPLAY:-}" ]; then
  exec "$PROG/$WHICH" "$@"
fi
NAME=collector; [ "$WHICH" = Kex2025A ] && NAME=agent
SHOT="$(pwd)/out/$NAME-screenshot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  '$PROG/$WHICH' $* &
  pid=\$!
  sleep 4
  import -window root '$SHOT' || true
  kill \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true
"
echo "No display: the $NAME ran under Xvfb; screenshot saved to $SHOT"
