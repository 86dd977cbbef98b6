# Sourced by the CI scripts.

# install_package PACKAGE...: installs Debian packages with apt-get when apt-get may be used (as
# root, or through sudo without a password); quietly does nothing otherwise.
install_package() {
    local sudo=
    command -v apt-get >/dev/null 2>&1 || return 0
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || return 0
        sudo=sudo
    fi
    echo "installing $*"
    $sudo apt-get update -qq >/dev/null 2>&1 || true
    $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null 2>&1 || true
}

# need TOOL PACKAGE: true when TOOL can be run, installing PACKAGE first when it is missing;
# otherwise says that the check needing it is skipped, and why, and is false.
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    install_package "$2"
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "skipped: $1 is not installed and could not be installed (Debian package $2)"
    return 1
}
