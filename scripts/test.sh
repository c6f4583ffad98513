#!/usr/bin/env bash
# Runs every test: installs what is missing, builds a Debug tree and an
# AddressSanitizer + UndefinedBehaviorSanitizer tree, and runs the whole ctest suite
# of both (fuzz corpora replayed as tests) inside one X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEX_SANITIZE=ON -DKEX_BUILD_BENCH=OFF >/dev/null
cmake --build build/debug -j "$JOBS"
cmake --build build/asan -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  set -e
  echo '== Debug build'
  ctest --test-dir build/debug --output-on-failure -j $JOBS
  echo '== Sanitizer build'
  ctest --test-dir build/asan --output-on-failure -j $JOBS
"
