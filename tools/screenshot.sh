#!/bin/sh
# Saves docs/screenshot.png: the viewer showing the bundled example, on a virtual X screen the
# size of its window (no window manager, so no frame), taken with ImageMagick's `import`.
# Builds nothing: pass the build directory holding app/quillet (default: build).
# Needs xvfb and imagemagick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
viewer=$build/app/quillet
[ -x "$viewer" ] || { echo "screenshot.sh: no viewer at $viewer; build it first" >&2; exit 1; }
mkdir -p "$root/docs"
cd "$root/examples"
xvfb-run --auto-servernum --server-args="-screen 0 427x238x24" sh -c '
    "$1" &
    viewer=$!
    sleep "${QUILLET_SCREENSHOT_WAIT:-3}"
    import -window root "$2"
    kill "$viewer"
' screenshot "$viewer" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
