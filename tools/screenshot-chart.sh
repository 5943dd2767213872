#!/bin/sh
# Saves docs/screenshot-chart.png: the chart window over the bundled example (Ctrl+H, then the
# keyboard cursor moved to row 5), on a virtual X screen with a window manager, taken with
# ImageMagick's `import` of the chart window alone.
# Builds nothing: pass the build directory holding app/quillet (default: build).
# Needs xvfb, openbox, xdotool and imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
viewer=$build/app/quillet
[ -x "$viewer" ] || { echo "screenshot-chart.sh: no viewer at $viewer; build it first" >&2; exit 1; }
mkdir -p "$root/docs"
cd "$root/examples"
xvfb-run --auto-servernum --server-args="-screen 0 1024x700x24" sh -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    "$1" &
    viewer=$!
    wait=${QUILLET_SCREENSHOT_WAIT:-3}
    sleep "$wait"
    xdotool search --sync --onlyvisible --name "Log Viewer" windowactivate --sync
    xdotool key ctrl+h
    chart=$(xdotool search --sync --onlyvisible --name "^Chart")
    xdotool windowsize --sync "$chart" 760 420
    xdotool windowactivate --sync "$chart"
    xdotool key Right Right Right Right Right
    sleep 1
    import -frame -window "$chart" "$2"
    kill "$viewer"
' screenshot "$viewer" "$root/docs/screenshot-chart.png"
echo "wrote $root/docs/screenshot-chart.png"
