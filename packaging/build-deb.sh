#!/bin/sh
# Builds the Debian package: configures BUILD_DIR (build-deb when not given) for a release without
# tests or benchmarks, with Debian's hardening flags, builds it and runs cpack there, which leaves
# quillet_<version>-<revision>_<architecture>.deb in BUILD_DIR. Run from the repository's root.
#
# Usage: sh packaging/build-deb.sh [BUILD_DIR]
set -e
build=${1:-build-deb}
# Debian's hardening, the flags of the package's own build type kept: -O2 and -g would only be
# overridden or stripped again.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CXXFLAGS_MAINT_STRIP="-O2 -g"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF \
    -DQUILLET_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j2
cd "$build"
rm -f quillet_*.deb
cpack -G DEB
