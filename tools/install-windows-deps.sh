#!/bin/sh
# Installs what the Windows build needs on Debian 12 and builds its cross prefix; does nothing
# that is already done. Run as root.
#   - the MinGW-w64 cross compilers for i686 and x86-64 (POSIX threads) and wine, which runs the
#     x86-64 tests. 64-bit wine only: no i386 architecture, no wine32 (32-bit programs do not
#     run here, and wine32 breaks 64-bit wine). The window tests run on an Xvfb display, with
#     wine's own faces (fonts-wine: MS Sans Serif, the face the window is designed in).
#   - per architecture, a prefix under $QUILLET_CROSS_ROOT (default /opt/quillet-cross) with
#     GoogleTest built from Debian's sources and the CLI11 and nlohmann-json headers, so that
#     the cross build never looks into the build host's /usr/include. The prefix carries a key
#     (quillet-prefix-key): the GoogleTest, CLI11 and nlohmann-json versions, the compiler and
#     the toolchain files and flags it was built with. A prefix with another key, or none, is
#     built anew rather than reused, since a build linking a GoogleTest made by another
#     compiler or with other flags fails in ways that point nowhere near the cause.
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${QUILLET_CROSS_ROOT:-/opt/quillet-cross}

packages="cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 googletest \
libcli11-dev nlohmann-json3-dev zip unzip xvfb fonts-wine python3"
. "$repo/tools/install-missing.sh"
# shellcheck disable=SC2086
install_missing --no-install-recommends -- $packages

# The flags GoogleTest is built with; part of the key.
gtest_flags="-DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF"
for arch in i686 x86_64; do
    triple=$arch-w64-mingw32
    prefix=$root/$triple
    compiler_package=g++-mingw-w64-$(echo "$arch" | tr _ -)-posix
    key=$(
        echo "googletest $(dpkg-query -W -f='${Version}' googletest)"
        echo "cli11 $(dpkg-query -W -f='${Version}' libcli11-dev)"
        echo "nlohmann-json $(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"
        echo "compiler $("$triple-g++-posix" --version | head -n 1)"
        echo "compiler package $compiler_package $(dpkg-query -W -f='${Version}' "$compiler_package")"
        echo "flags $gtest_flags"
        cat "$repo/cmake/mingw-w64-common.cmake" "$repo/cmake/mingw-w64-$arch.cmake" |
            sha256sum | sed 's/ .*//; s/^/toolchain files /'
    )
    if [ -f "$prefix/quillet-prefix-key" ] && [ "$(cat "$prefix/quillet-prefix-key")" = "$key" ]; then
        echo "$prefix: built with this key already"
        continue
    fi
    if [ -e "$prefix" ]; then
        echo "$prefix: built with another key or without one, built anew; its key was:"
        cat "$prefix/quillet-prefix-key" 2>/dev/null || echo "(none)"
    fi
    # Made beside the prefix and moved into its place at the end, so that a build started
    # meanwhile sees either the old prefix or the whole new one.
    mkdir -p "$root"
    next=$(mktemp -d "$prefix.new.XXXXXX")
    work=$(mktemp -d)
    # shellcheck disable=SC2086
    cmake -S /usr/src/googletest -B "$work" \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-$arch.cmake" \
        $gtest_flags -DCMAKE_INSTALL_PREFIX="$prefix"
    cmake --build "$work" -j2
    DESTDIR="$next" cmake --install "$work"
    rm -rf "$work"
    mkdir -p "$next$prefix/include" "$next$prefix/share/cmake"
    cp -R /usr/include/CLI /usr/include/nlohmann "$next$prefix/include/"
    cp -R /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$next$prefix/share/cmake/"
    printf '%s\n' "$key" >"$next$prefix/quillet-prefix-key"
    old=$(mktemp -d "$prefix.old.XXXXXX")
    [ -e "$prefix" ] && mv "$prefix" "$old/"
    mv "$next$prefix" "$prefix"
    rm -rf "$next" "$old"
done
