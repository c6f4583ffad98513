#!/usr/bin/env bash
# Runs every test: installs what is missing, builds one Debug tree with
# AddressSanitizer + UndefinedBehaviorSanitizer (the benchmarks compiled, not run),
# and runs its whole ctest suite (GUI tests and fuzz corpora replayed included)
# inside one X server with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEX_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$JOBS"
# Leaks fail a test; what third-party libraries keep until exit by design is listed,
# with the reason, in scripts/lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The GUI tests run with a window manager, as on a user's desktop (focus, placement
# and activation follow it); ctest's exit code is the command's.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  ctest --test-dir build/asan --output-on-failure -j "$1"; rc=$?
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
  exit "$rc"' sh "$JOBS"
