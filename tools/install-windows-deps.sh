#!/bin/sh
# Installs what the Windows build needs on Debian 12 and builds its cross prefix; does nothing
# that is already done. Run as root.
#   - the MinGW-w64 cross compilers for i686 and x86-64 (POSIX threads) and wine, which runs the
#     x86-64 tests. 64-bit wine only: no i386 architecture, no wine32 (32-bit programs do not
#     run here, and wine32 breaks 64-bit wine). The window tests run on an Xvfb display, with
#     wine's own faces (fonts-wine: MS Sans Serif, the face the window is designed in).
#   - per architecture, a prefix under $QUILLET_CROSS_ROOT (default /opt/quillet-cross) with
#     GoogleTest built from Debian's sources and the CLI11 and nlohmann-json headers, so that
#     the cross build never looks into the build host's /usr/include.
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${QUILLET_CROSS_ROOT:-/opt/quillet-cross}

packages="cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 googletest \
libcli11-dev nlohmann-json3-dev zip unzip xvfb fonts-wine python3"
missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

for arch in i686 x86_64; do
    prefix=$root/$arch-w64-mingw32
    if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
        work=$(mktemp -d)
        cmake -S /usr/src/googletest -B "$work" \
            -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-$arch.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF
        cmake --build "$work" -j2
        cmake --install "$work"
        rm -rf "$work"
    fi
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -R /usr/include/CLI /usr/include/nlohmann "$prefix/include/"
    cp -R /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
done
