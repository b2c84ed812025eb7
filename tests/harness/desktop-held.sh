#!/usr/bin/env bash
# The Wine desktop process of the shared prefix lasts the whole run. Wine ends
# it about a second after the last process on the desktop has ended, and the
# next process that needs a desktop starts it again with its own standard
# error: a test's ctest pipe then stays open, and the test reads as running
# until its time-out, for as long as other tests keep the desktop busy.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  echo "desktop-held: WINEPREFIX is not set; run the tests through scripts/test" >&2
  exit 2
fi
desktops() {  # the desktop processes of this prefix, by process id
  local p
  for p in $(pgrep -f 'explorer\.exe'); do
    grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$p/environ" 2>/dev/null && echo "$p"
  done
}
before=$(desktops)
if [ -z "$before" ]; then
  echo "FAIL: no desktop process runs for $WINEPREFIX"
  exit 1
fi
# No process of this check is on the desktop: a quiet moment, unless other
# tests run meanwhile.
sleep 3
for p in $before; do
  if ! kill -0 "$p" 2>/dev/null; then
    echo "FAIL: the desktop process $p ended in a quiet moment; the next test to start brings up another"
    exit 1
  fi
done
echo "the desktop process ($before) lasts"
