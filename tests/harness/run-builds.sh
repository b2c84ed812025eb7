#!/usr/bin/env bash
# `bash scripts/run` builds the program with everything it opens from its own
# folder at run time: the libraries it loads by path and the help files that
# F1 opens ("Opening of the help file.htm failed." without them). Asked of the
# build graph (ninja -t commands lists every command the targets need, built
# or not), so an earlier full build that left the files in place hides nothing.
#   run-builds.sh <build folder>
set -u
build=${1:?build folder}
source "$(dirname "$0")/../../scripts/env.sh"
# shellcheck disable=SC2046
commands=$(ninja -C "$build" -t commands $(kestrune_program_targets)) || {
  echo "FAIL: ninja cannot list the commands of: $(kestrune_program_targets)"
  exit 1
}
rc=0
for f in Kestrune.exe Sorrix.dll Marrowby.dll Dapplin.dll Quorrane.dll Tessvik.dll \
         KestruneHelpE.chm KestruneHelpJ.chm; do
  if ! grep -qE "(^|[ /])bin/${f//./\\.}( |\$)" <<< "$commands"; then
    echo "FAIL: scripts/run does not build bin/$f (targets: $(kestrune_program_targets))"
    rc=1
  fi
done
[ "$rc" -eq 0 ] && echo "scripts/run builds the program, its libraries and its help files"
exit $rc
