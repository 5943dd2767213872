#!/bin/sh
# Makes the zip a Windows user gets: Quillet.exe, quillet-dump.exe, the example, and a short
# text on use.
# Usage: tools/package-windows.sh BUILD_DIR ZIP
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$1
zip=$(realpath -m "$2")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

mkdir -p "$stage/quillet/example"
cp "$build/app/Quillet.exe" "$build/tools/quillet-dump.exe" "$stage/quillet/"
cp "$repo"/examples/quillet.def "$repo"/examples/device.log "$repo"/examples/README.md \
    "$stage/quillet/example/"
# Windows line ends, so that every editor there shows the lines.
sed 's/$/\r/' "$repo/docs/quillet-dump-windows.txt" >"$stage/quillet/README.txt"
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" quillet)
