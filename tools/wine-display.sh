#!/bin/sh
# Runs a command with a display and a wine prefix of its own, made for the run and removed
# after it, and exits with the command's status:
#   wine-display.sh [--screen WIDTHxHEIGHT] [--dpi DPI] COMMAND [ARGUMENT...]
# e.g. `wine-display.sh wine program.exe`. The display is an Xvfb screen (1280x1024 and 96 dpi
# unless given), in DISPLAY; the prefix, in WINEPREFIX, is set up for this project's programs,
# with the system's dpi as given. The ANSI code page is pinned to Windows-1252, since the tests
# compare texts of that code page: wine takes it from the locale, and C.UTF-8, which every
# Debian system has without generating it, gives 1252.
set -u
screen=1280x1024
dpi=96
while [ $# -ge 2 ]; do
    case $1 in
    --screen) screen=$2 ;;
    --dpi) dpi=$2 ;;
    *) break ;;
    esac
    shift 2
done
if [ $# -eq 0 ]; then
    echo "usage: wine-display.sh [--screen WIDTHxHEIGHT] [--dpi DPI] COMMAND [ARGUMENT...]" >&2
    exit 2
fi
for tool in Xvfb wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 || { echo "wine-display.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-wine.XXXXXX")
xvfb=""
cleanup() {
    # wineserver -k ends whatever the program left in its prefix before the display goes.
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number it chose to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi "$dpi" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "wine-display.sh: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
wine wineboot --init >"$work/wineboot.log" 2>&1 || {
    echo "wine-display.sh: wineboot failed" >&2
    cat "$work/wineboot.log" >&2
    exit 1
}
# Wine's own faces (MS Sans Serif among them, and the one of the caption buttons), where the
# system has them (Debian's fonts-wine), in the prefix's font folder where wine looks for them.
if [ -d /usr/share/wine/fonts ]; then
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
fi
# No window manager runs here: wine then places and frames its windows itself, as Windows
# does, instead of waiting for a manager to map and unmap them. A program that crashes ends at
# once instead of waiting for someone to close the crash dialog.
cat >"$work/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"LogPixels"=dword:$(printf %08x "$dpi")
REG
wine regedit /S "$work/settings.reg" >/dev/null 2>&1
# Wine reads the dpi when it starts: it starts anew for the command.
wineserver -k
"$@"
status=$?
exit $status
