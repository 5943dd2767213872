#!/bin/sh
# Runs a Windows program under wine on a display of its own (Xvfb, 1280 x 1024 at 96 dpi) and in
# a new wine prefix, and ends both afterwards; exits with the program's status.
#   with_display.sh WINE PROGRAM [ARGUMENT...]
# The ANSI code page is pinned to Windows-1252 (wine takes it from the locale), since the tests
# compare texts of that code page.
set -u
wine=$1
shift
for tool in Xvfb "$wine" wineserver; do
    command -v "$tool" >/dev/null 2>&1 || { echo "with_display.sh: $tool is missing" >&2; exit 1; }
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with_display.sh: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || {
    echo "with_display.sh: wineboot failed" >&2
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
cat >"$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
"$wine" regedit /S "$work/settings.reg" >/dev/null 2>&1
"$wine" "$@"
status=$?
exit $status
