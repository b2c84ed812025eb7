#!/usr/bin/env bash
# unmanaged-windows.sh <wine-run> <exe name>...: Wine's per-program setting
# that keeps the named test programs' windows away from a window manager.
set -eu
run=$1; shift
for exe in "$@"; do
  "$run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe.exe\\X11 Driver" /v Managed /d N /f >/dev/null
done
