#!/bin/sh
# Installs the Debian packages the build, the tests and the viewer need; does nothing when all
# of them are already there. Run as root.
set -e
packages="cmake make g++ pkg-config qt6-base-dev qt6-qpa-plugins libgtest-dev libgmock-dev \
libbenchmark-dev nlohmann-json3-dev libcli11-dev python3 xvfb xauth"
[ -n "$QUILLET_EXTRA_PACKAGES" ] && packages="$packages $QUILLET_EXTRA_PACKAGES"
missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y $missing
fi
