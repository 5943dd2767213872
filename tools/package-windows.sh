#!/bin/sh
# Makes the zip a Windows user gets: Quillet.exe and quillet-dump.exe stripped of their symbols
# and debug sections, a short text on use, the licence and the notices of what the programs are
# built with. Quillet.exe lies in the example folder beside Quillet.def, the definition it reads
# from the folder it starts in, so that a first double-click shows the example. Every text file,
# the example's definition among them, has Windows line ends, so that every editor there shows
# its lines.
# Usage: tools/package-windows.sh BUILD_DIR ZIP
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$1
zip=$(realpath -m "$2")
# The build's own strip, which knows its architecture's programs.
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$strip" ] || { echo "package-windows.sh: $build names no strip program" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

mkdir -p "$stage/quillet/example"
cp "$build/tools/quillet-dump.exe" "$stage/quillet/"
cp "$build/app/Quillet.exe" "$stage/quillet/example/"
"$strip" "$stage/quillet/example/Quillet.exe" "$stage/quillet/quillet-dump.exe"
cp "$repo/examples/device.log" "$stage/quillet/example/"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf "$repo/examples/quillet.def" "$stage/quillet/example/Quillet.def"
crlf "$repo/docs/example-windows.txt" "$stage/quillet/example/README.txt"
crlf "$repo/docs/quillet-dump-windows.txt" "$stage/quillet/README.txt"
crlf "$repo/LICENSE" "$stage/quillet/LICENSE.txt"
crlf "$repo/docs/third-party-notices.txt" "$stage/quillet/NOTICES.txt"
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" quillet)
