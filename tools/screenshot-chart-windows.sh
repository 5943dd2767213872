#!/bin/sh
# Saves docs/screenshot-chart-windows.png: Quillet.exe's chart window over the bundled example
# under wine (Ctrl+H, then the keyboard cursor moved to row 5), framed by wine as Windows frames
# it, taken with ImageMagick's `import`. Builds nothing: pass the Windows build directory
# holding app/Quillet.exe (default: build-win64). Needs wine, xvfb, xdotool and imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-win64}" && pwd)
viewer=$build/app/Quillet.exe
[ -f "$viewer" ] || { echo "screenshot-chart-windows.sh: no viewer at $viewer; build it first" >&2; exit 1; }
mkdir -p "$root/docs"
example=$(mktemp -d)
trap 'rm -rf "$example"' EXIT
# Quillet.exe reads Quillet.def from the folder it runs in.
cp "$root/examples/quillet.def" "$example/Quillet.def"
cp "$root/examples/device.log" "$example/"

sh "$root/tools/wine-display.sh" --screen 1024x700 sh -c '
    cd "$1"
    wine "$2" &
    # The main window is the visible one with the caption (the hidden one has it too).
    tries=0
    until main=$(xdotool search --onlyvisible --name "^Tessaro'\''s QM4100 Log Viewer\$"); do
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || { echo "screenshot-chart-windows.sh: no window appeared" >&2; exit 1; }
        sleep 0.1
    done
    sleep "${QUILLET_SCREENSHOT_WAIT:-1}"
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key ctrl+h
    tries=0
    until chart=$(xdotool search --onlyvisible --name "^Chart"); do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "screenshot-chart-windows.sh: no chart appeared" >&2; exit 1; }
        sleep 0.1
    done
    sleep 1
    xdotool key Right Right Right Right Right
    sleep 1
    import -window "$chart" "$3"
' screenshot "$example" "$viewer" "$root/docs/screenshot-chart-windows.png"
echo "wrote $root/docs/screenshot-chart-windows.png"
