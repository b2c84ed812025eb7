# Sourced by scripts/test, scripts/run and scripts/bench: build folders, the
# Wine prefix, wineserver and Xvfb. Everything started here is stopped by
# kestrune_stop, by the ids recorded when it was started.

KESTRUNE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTRUNE_BUILD=${KESTRUNE_BUILD:-$KESTRUNE_ROOT/build}
# The deliverables are 32-bit (i686). The tests run the same sources built for
# x86_64 under 64-bit Wine: this machine's kernel has 32-bit emulation switched
# off, so 32-bit Wine cannot start here.
KESTRUNE_TEST_ARCH=${KESTRUNE_TEST_ARCH:-x86_64}
WINE_BIN=/usr/lib/wine/wine64
WINESERVER_BIN=/usr/lib/wine/wineserver64
export WINELOADER=$WINE_BIN

# A fresh clone in another folder still hits the compiler cache: paths are
# hashed relative to the checkout.
export CCACHE_BASEDIR="$KESTRUNE_ROOT" CCACHE_NOHASHDIR=1

kestrune_build() {  # kestrune_build <arch> [targets...]
  local arch=$1; shift
  local dir=$KESTRUNE_BUILD/$arch
  if [ ! -f "$dir/build.ninja" ]; then
    local launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KESTRUNE_ROOT" -B "$dir" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$KESTRUNE_ROOT/cmake/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  fi
  cmake --build "$dir" -- "$@"
}

kestrune_host_com_links() {  # COM links of the prefix that reach anything but a test pty
  local l t
  for l in "$WINEPREFIX"/dosdevices/com*; do
    t=$(readlink "$l") || continue
    case "$t" in /dev/pts/*|/tmp/*) ;; *) echo "$l -> $t" ;; esac
  done
}

kestrune_prefix() {  # prepares $WINEPREFIX once; later runs reuse it
  export WINEPREFIX=$KESTRUNE_BUILD/$KESTRUNE_TEST_ARCH/wineprefix
  export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  local ver stamp cache
  # The prefix's configuration version follows the Wine version: bump the
  # suffix when kestrune_prefix_config changes.
  ver="$($WINE_BIN --version) cfg2"
  stamp="$WINEPREFIX/.kestrune-ready"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ver" ]; then return 0; fi
  rm -rf "$WINEPREFIX"
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune
  local tpl="$cache/wineprefix-$WINEARCH-${ver// /_}.tar.gz"
  mkdir -p "$WINEPREFIX" "$cache"
  if [ -f "$tpl" ] && tar -xzf "$tpl" -C "$WINEPREFIX"; then
    echo "$ver" > "$stamp"
    return 0
  fi
  echo "env: creating Wine prefix (once)"
  rm -rf "$WINEPREFIX"
  DISPLAY= $WINE_BIN wineboot -i >/dev/null 2>&1
  $WINESERVER_BIN -w
  rm -f "$WINEPREFIX"/dosdevices/com*
  kestrune_prefix_config
  $WINESERVER_BIN -w
  tar -czf "$tpl.tmp" -C "$WINEPREFIX" . && mv "$tpl.tmp" "$tpl"
  echo "$ver" > "$stamp"
}

# Xvfb runs without a window manager; Wine then waits up to 2 s for one each
# time a captioned window goes away. Letting Wine manage its windows itself
# removes that wait from every window test.
kestrune_prefix_config() {
  local reg="$WINEPREFIX/kestrune-config.reg"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' > "$reg"
  DISPLAY= $WINE_BIN regedit /S "$reg" >/dev/null 2>&1
  rm -f "$reg"
}

KESTRUNE_STARTED_PIDS=()

kestrune_start() {  # persistent wineserver + Xvfb for this run
  kestrune_prefix
  if [ -z "${KESTRUNE_KEEP_DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    KESTRUNE_STARTED_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  fi
  $WINESERVER_BIN -p -f >/dev/null 2>&1 &
  KESTRUNE_WINESERVER_PID=$!
  KESTRUNE_STARTED_PIDS+=($KESTRUNE_WINESERVER_PID)
  trap kestrune_stop EXIT
  # The first process starts Wine's services; their device manager links every
  # host serial device it finds as a COM port. Undo that before any test runs.
  $WINE_BIN cmd /c exit >/dev/null 2>&1 || true
  # The first window of the run starts Wine's desktop process, which keeps the
  # standard error of its starter: start it here, so no test's ctest pipe stays
  # open (and that test running) until the desktop ends.
  if [ -n "${DISPLAY:-}" ]; then
    $WINE_BIN rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 || true
  fi
  local l
  while read -r l; do [ -n "$l" ] && rm -f "${l%% -> *}"; done < <(kestrune_host_com_links)
  if [ -n "$(kestrune_host_com_links)" ]; then
    echo "env: the Wine prefix still maps host serial devices:" >&2
    kestrune_host_com_links >&2
    exit 1
  fi
}

kestrune_stop() {
  trap - EXIT
  if [ -n "${KESTRUNE_WINESERVER_PID:-}" ]; then
    $WINESERVER_BIN -k >/dev/null 2>&1 || true   # ends the Wine processes of our prefix only
  fi
  local p
  for p in "${KESTRUNE_STARTED_PIDS[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  KESTRUNE_STARTED_PIDS=()
}
