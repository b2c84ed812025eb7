# Sourced by scripts/test, run, screenshot and bench: build folders, the
# Wine prefix, wineserver and Xvfb. Everything started here is stopped by
# kestrune_stop, by the ids recorded when it was started.

KESTRUNE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTRUNE_BUILD=${KESTRUNE_BUILD:-$KESTRUNE_ROOT/build}
# True when this machine runs 32-bit x86 code: a 96-byte i386 ELF that only
# calls exit(42) must start and return 42. A kernel with IA32 emulation off (or
# none) refuses it with "Exec format error".
kestrune_runs_32bit() {
  local probe=$KESTRUNE_BUILD/.probe-i386.$$
  mkdir -p "$KESTRUNE_BUILD"
  # ELF header, one PT_LOAD segment at 0x08048000, then
  # mov eax,1; mov ebx,42; int 0x80
  printf '%b' '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
    '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
    '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' \
    '\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00' \
    '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' > "$probe"
  chmod +x "$probe"
  local rc=0
  "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  [ "$rc" -eq 42 ]
}

# The deliverables are 32-bit (i686) and the tests run them in a 32-bit prefix.
# Only where 32-bit code cannot run do they run the x86_64 build of the same
# sources under 64-bit Wine. KESTRUNE_TEST_ARCH set by the caller is kept.
if [ -z "${KESTRUNE_TEST_ARCH:-}" ]; then
  if kestrune_runs_32bit; then
    KESTRUNE_TEST_ARCH=i686
  else
    KESTRUNE_TEST_ARCH=x86_64
    echo "env: this machine does not run 32-bit code: using the x86_64 build under 64-bit Wine" >&2
  fi
fi
case "$KESTRUNE_TEST_ARCH" in
  i686) WINE_BIN=/usr/lib/wine/wine; KESTRUNE_WINEARCH=win32 ;;
  x86_64) WINE_BIN=/usr/lib/wine/wine64; KESTRUNE_WINEARCH=win64 ;;
  *) echo "env: KESTRUNE_TEST_ARCH must be i686 or x86_64, not $KESTRUNE_TEST_ARCH" >&2; exit 2 ;;
esac
# One server binary serves both prefix kinds.
WINESERVER_BIN=/usr/lib/wine/wineserver64
export KESTRUNE_TEST_ARCH WINELOADER=$WINE_BIN WINESERVER=$WINESERVER_BIN

# A fresh clone in another folder still hits the compiler cache: paths are
# hashed relative to the checkout.
export CCACHE_BASEDIR="$KESTRUNE_ROOT" CCACHE_NOHASHDIR=1
# The tests' precompiled header: ccache caches its users only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# What `scripts/run` builds with the program: everything it opens from its own
# folder at run time (the libraries it loads by path, the help files of F1).
kestrune_program_targets() {
  echo Kestrune Sorrix Marrowby Dapplin Quorrane Tessvik KestruneHelp
}

kestrune_build() {  # kestrune_build <arch> [targets...]
  local arch=$1; shift
  kestrune_configure "$arch"
  cmake --build "$KESTRUNE_BUILD/$arch" -- "$@"
}

kestrune_configure() {  # kestrune_configure <arch>: once per build folder
  local dir=$KESTRUNE_BUILD/$1
  if [ ! -f "$dir/build.ninja" ]; then
    local launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KESTRUNE_ROOT" -B "$dir" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$KESTRUNE_ROOT/cmake/mingw-$1.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  fi
}

kestrune_host_com_links() {  # COM links of the prefix that reach anything but a test pty
  local l t
  for l in "$WINEPREFIX"/dosdevices/com*; do
    t=$(readlink "$l") || continue
    case "$t" in /dev/pts/*|/tmp/*) ;; *) echo "$l -> $t" ;; esac
  done
}

kestrune_prefix() {  # prepares $WINEPREFIX once; later runs reuse it
  # KESTRUNE_PREFIX: another prefix of the same kind (scripts/run has its own).
  export WINEPREFIX=${KESTRUNE_PREFIX:-$KESTRUNE_BUILD/$KESTRUNE_TEST_ARCH/wineprefix}
  export WINEARCH=$KESTRUNE_WINEARCH WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  local ver stamp cache
  # The prefix's configuration version follows the Wine version: bump the
  # suffix when kestrune_prefix_config changes.
  ver="$($WINE_BIN --version) cfg4"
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
  tar -czf "$tpl.$$" -C "$WINEPREFIX" . && mv "$tpl.$$" "$tpl"
  echo "$ver" > "$stamp"
}

# Xvfb runs without a window manager; Wine then waits up to 2 s for one each
# time a captioned window goes away. Letting Wine manage its windows itself
# removes that wait from every window test.
# Wine's own fonts (Marlett draws the caption buttons; Tahoma, MS Sans Serif)
# come from fonts-wine, and wineboot leaves them out of the prefix: copy them.
# Japanese windows ask for the usual Japanese UI faces (the string tables'
# font id 0, dialog templates); none exists here, so Wine would draw boxes.
# The IPA Gothic fonts go into the prefix and those faces map onto them.
KESTRUNE_JA_FONTS=/usr/share/fonts/opentype/ipafont-gothic
kestrune_prefix_config() {
  local reg="$WINEPREFIX/kestrune-config.reg" map="" f
  cp /usr/share/wine/fonts/* "$KESTRUNE_JA_FONTS"/ipag.ttf "$KESTRUNE_JA_FONTS"/ipagp.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  for f in "ＭＳ Ｐゴシック=IPAPGothic" "MS PGothic=IPAPGothic" "MS UI Gothic=IPAPGothic" \
           "ＭＳ ゴシック=IPAGothic" "MS Gothic=IPAGothic"; do
    map+="\"${f%%=*}\"=\"${f#*=}\""$'\n'
  done
  # A version 5 file is UTF-16: the full-width face names survive any code page.
  { printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE <<EOF_REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
$map
[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
$map
EOF_REG
  } > "$reg"
  DISPLAY= $WINE_BIN regedit /S "$reg" >/dev/null 2>&1
  rm -f "$reg"
}

# kestrune_prefix_copy SRC DST: a prefix of its own for a test. Wine's system
# folders are only read while tests run: hard links spare copying them. The
# registry files, the user's folders and the rest are copied.
kestrune_prefix_copy() {
  local src=$1 dst=$2 f
  mkdir -p "$dst/drive_c/windows"
  for f in "$src"/* "$src"/.[!.]* "$src"/drive_c/* "$src"/drive_c/windows/*; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    case "${f#"$src"/}" in
      drive_c|drive_c/windows) ;;
      drive_c/windows/system32|drive_c/windows/syswow64) cp -al "$f" "$dst/drive_c/windows/" ;;
      drive_c/windows/*) cp -a "$f" "$dst/drive_c/windows/" ;;
      drive_c/*) cp -a "$f" "$dst/drive_c/" ;;
      *) cp -a "$f" "$dst/" ;;
    esac
  done
}

KESTRUNE_STARTED_PIDS=()

# Wine ends the desktop process about a second after the last process on the
# desktop has ended; the next process that needs it starts it again, handing it
# its standard error. A test's ctest pipe then stays open (the test reads as
# running, up to its time-out) for as long as other tests keep the desktop
# busy. A process of the run's own stays on the desktop until kestrune_stop, so
# the desktop started in kestrune_start lasts the whole run: a console reading
# a line from a pipe whose writer (a sleep) never writes.
kestrune_desktop_hold() {
  KESTRUNE_DESKTOP_PIPE=$(mktemp -u "${TMPDIR:-/tmp}/kestrune-desktop.XXXXXX")
  mkfifo "$KESTRUNE_DESKTOP_PIPE" || return 1
  sleep infinity >"$KESTRUNE_DESKTOP_PIPE" &
  KESTRUNE_STARTED_PIDS+=($!)
  $WINE_BIN cmd /c "set /p line=" <"$KESTRUNE_DESKTOP_PIPE" >/dev/null 2>&1 &
  local keeper=$! i
  KESTRUNE_STARTED_PIDS+=($keeper)
  # It is on the desktop once its user32 is loaded.
  for i in $(seq 1 400); do
    grep -qi 'user32\.dll' "/proc/$keeper/maps" 2>/dev/null && return 0
    sleep 0.025
  done
  echo "env: the process that holds the desktop did not start" >&2
  return 1
}

kestrune_start() {  # persistent wineserver + Xvfb for this run
  kestrune_prefix
  if [ -z "${KESTRUNE_KEEP_DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and names it once it is ready: runs
    # starting side by side (tests on desktops of their own) never share one.
    local shown n="" i
    shown=$(mktemp "${TMPDIR:-/tmp}/kestrune-display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$shown" >/dev/null 2>&1 &
    KESTRUNE_STARTED_PIDS+=($!)
    for i in $(seq 1 200); do
      n=$(head -n1 "$shown" 2>/dev/null)
      [ -n "$n" ] && break
      sleep 0.025
    done
    rm -f "$shown"
    if [ -z "$n" ]; then echo "env: Xvfb did not start" >&2; exit 1; fi
    export DISPLAY=":$n"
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
    kestrune_desktop_hold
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
  if [ -n "${KESTRUNE_DESKTOP_PIPE:-}" ]; then rm -f "$KESTRUNE_DESKTOP_PIPE"; fi
  KESTRUNE_DESKTOP_PIPE=
}

kestrune_x_window_shown() {  # kestrune_x_window_shown TEXT: a viewable top-level window's title holds TEXT
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk -v t="$1" 'index($0, "\"" ) && index($0, t) { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

kestrune_shot_when_shown() {  # kestrune_shot_when_shown PID TEXT SECONDS PNG: photographs the screen
  # SECONDS after a window whose title holds TEXT shows; fails if PID ends first.
  local pid=$1 text=$2 wait=$3 png=$4
  until kestrune_x_window_shown "$text"; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  sleep "$wait"
  import -window root "$png"
}
