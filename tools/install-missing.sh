# Sourced by the install scripts (POSIX sh): install_missing OPTIONS -- PACKAGE... installs
# with apt-get, given OPTIONS, those of the Debian packages PACKAGE that are not installed yet,
# and does nothing when all of them are.
install_missing() {
    options=""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options="$options $1"
        shift
    done
    [ $# -gt 0 ] && shift
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $package"
    done
    if [ -n "$missing" ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        # shellcheck disable=SC2086
        apt-get install -y $options $missing
    fi
}
