#!/bin/sh
# Saves docs/screenshot-windows.png: Quillet.exe showing the bundled example under wine, on a
# virtual X screen the size of its window, framed by wine as Windows frames it, taken with
# ImageMagick's `import`. Builds nothing: pass the Windows build directory holding
# app/Quillet.exe (default: build-win64). Needs wine, xvfb, xdotool and imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-win64}" && pwd)
viewer=$build/app/Quillet.exe
[ -f "$viewer" ] || { echo "screenshot-windows.sh: no viewer at $viewer; build it first" >&2; exit 1; }
mkdir -p "$root/docs"
example=$(mktemp -d)
trap 'rm -rf "$example"' EXIT
# Quillet.exe reads Quillet.def from the folder it runs in.
cp "$root/examples/quillet.def" "$example/Quillet.def"
cp "$root/examples/device.log" "$example/"

sh "$root/tools/wine-display.sh" --screen 427x238 sh -c '
    cd "$1"
    wine "$2" &
    # The main window is the visible one with the caption (the hidden one has it too).
    tries=0
    until xdotool search --onlyvisible --name "^Tessaro'\''s QM4100 Log Viewer\$" >/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || { echo "screenshot-windows.sh: no window appeared" >&2; exit 1; }
        sleep 0.1
    done
    sleep "${QUILLET_SCREENSHOT_WAIT:-1}" # its first paint
    import -window root "$3"
' screenshot "$example" "$viewer" "$root/docs/screenshot-windows.png"
echo "wrote $root/docs/screenshot-windows.png"
