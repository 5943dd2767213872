#!/bin/sh
# Installs the Debian packages that building and running the viewer need; with --tests also
# those only the tests and benchmarks need (a test framework, a virtual X screen with a window
# manager and the tools that drive it). Does nothing when all of them are already there. Run as
# root.
set -e
packages="cmake make g++ pkg-config qt6-base-dev qt6-qpa-plugins libxcb1-dev fonts-liberation2 \
nlohmann-json3-dev libcli11-dev"
if [ "$1" = "--tests" ]; then
    packages="$packages libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xauth openbox \
wmctrl xdotool xclip x11-utils dbus at-spi2-core python3-gi gir1.2-atspi-2.0"
fi
[ -n "$QUILLET_EXTRA_PACKAGES" ] && packages="$packages $QUILLET_EXTRA_PACKAGES"
. "$(dirname "$0")/install-missing.sh"
# shellcheck disable=SC2086
install_missing -- $packages
