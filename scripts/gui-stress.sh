#!/usr/bin/env bash
# Runs the GUI tests of the given build trees (default: every tree under build/ that
# has them) again and again, each pass as `ctest -L gui -j $(nproc)` inside an X
# server, while busy loops keep every core loaded. LOOPS=k runs k such loops at once,
# each on its own X server, sharing the passes (more load, same count). Prints a line
# per failing pass and "N passed, N failed" at the end. Not part of CI: a check that
# the GUI tests start and pass reliably on a busy machine.
#   [LOOPS=k] bash scripts/gui-stress.sh [passes] [build-tree...]
set -uo pipefail
cd "$(dirname "$0")/.."
PASSES=${1:-30}
shift || true
TREES=("$@")
if [ ${#TREES[@]} -eq 0 ]; then
  for t in build/*/; do [ -f "$t/CTestTestfile.cmake" ] && TREES+=("${t%/}"); done
fi
LOOPS=${LOOPS:-1}
JOBS=$(nproc)
LOG=$(mktemp -d)
echo "logs in $LOG"
BUSY=()
for _ in $(seq "$JOBS"); do (while :; do :; done) & BUSY+=($!); done
RUNNERS=()
cleanup() {
  kill "${BUSY[@]}" 2>/dev/null
  for r in "${RUNNERS[@]}"; do kill -- -"$r" 2>/dev/null; done
}
trap cleanup EXIT INT TERM
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One loop: its share of the passes inside one X server; prints one line per pass.
loop() {
  local k=$1 count=$2
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    k=$1; count=$2; log=$3; jobs=$4; shift 4
    for i in $(seq "$count"); do
      ok=1
      for t in "$@"; do
        f="$log/loop$k-pass$i-$(basename "$t").log"
        if ! ctest --test-dir "$t" -L gui -j "$jobs" --output-on-failure >"$f" 2>&1; then
          ok=0
          echo "loop $k pass $i FAILED in $t: $f"
          grep -E "\*\*\*Failed|\*\*\*Timeout|Not Run|could not" "$f" | head -10
        fi
      done
      [ $ok -eq 1 ] && echo "loop $k pass $i ok"
    done
  ' _ "$k" "$count" "$LOG" "$JOBS" "${TREES[@]}"
}

per=$(( (PASSES + LOOPS - 1) / LOOPS ))
left=$PASSES
for k in $(seq "$LOOPS"); do
  n=$(( left < per ? left : per )); left=$(( left - n ))
  [ "$n" -gt 0 ] || break
  setsid bash -c "$(declare -f loop); TREES=(${TREES[*]}); LOG=$LOG; JOBS=$JOBS; loop $k $n" \
    > "$LOG/loop$k.out" 2>&1 &
  RUNNERS+=($!)
  sleep 3   # xvfb-run -a picks a free display number: start the servers one by one
done
for r in "${RUNNERS[@]}"; do wait "$r"; done
cat "$LOG"/loop*.out
ok=$(cat "$LOG"/loop*.out | grep -c " ok$")
failed=$(cat "$LOG"/loop*.out | grep -c " FAILED in ")
grep -h "GTK could not open\|opened at attempt" "$LOG"/*.log 2>/dev/null | sort | uniq -c | head -20
echo "$ok passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$ok" -eq "$PASSES" ]
