#!/usr/bin/env bash
# threads-at-exit.sh <ThreadsAtExit.exe> [runs] [threads]: a test process that
# ends while its threads are still starting must end normally, with its own
# code. Wine 8 (32-bit) ended such a process by SIGSEGV, but only when every
# core was busy (a started thread then waits for one): the check keeps them
# busy for its few seconds, and runs the probes four at a time.
set -u
exe=$1 runs=${2:-40} threads=${3:-16}
if [ -z "${WINEPREFIX:-}" ] || [ -z "${WINELOADER:-}" ]; then
  echo "threads-at-exit: WINEPREFIX or WINELOADER is not set; run the tests through scripts/test" >&2
  exit 2
fi
run=$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-run
results=$(mktemp "${TMPDIR:-/tmp}/threads-at-exit.XXXXXX")
busy=()
stop_busy() {
  local p
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  busy=()
  rm -f "$results"
}
trap stop_busy EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
for _ in $(seq 1 "$(nproc)"); do
  ( while :; do :; done ) &
  busy+=($!)
done
lane() {
  local i out rc
  for i in $(seq "$1" 4 "$runs"); do
    out=$("$run" "$exe" "$threads" 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ] || ! grep -q "^started $threads threads" <<<"$out"; then
      echo "run $i: exit status $rc, output: $out" >>"$results"
    fi
  done
}
lanes=()
for l in 1 2 3 4; do lane "$l" & lanes+=($!); done
wait "${lanes[@]}"
bad=$(grep -c . "$results")
cat "$results"
echo "$bad of $runs runs ended abnormally"
[ "$bad" -eq 0 ]
