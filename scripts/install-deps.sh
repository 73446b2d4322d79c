#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brevora need.
# Does nothing when everything is already present. With --fuzz it installs what `make fuzz` needs instead:
# clang and its libFuzzer runtime, which the ordinary build and tests do without.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ make
    qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
    libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils
    libssl-dev libzip-dev libxml2-dev libxml2-utils
    xdg-utils
    fonts-liberation2 fonts-crosextra-carlito
    libgtest-dev libgmock-dev poppler-utils
    libbenchmark-dev
    xvfb xauth imagemagick
    desktop-file-utils appstream dpkg-dev file
)

FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)

if [ "${1:-}" = "--fuzz" ]; then
    PACKAGES=("${FUZZ_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests start private Firebird servers (tests/support/ServerFirebird) from the program of the package
# firebird3.0-server. Installing that package would also set up the machine's own server: a system user, a
# SYSDBA password asked through debconf, and a service started at once and at every boot on port 3050. The
# tests need none of that, so the package of the installed engine's version is only unpacked into
# build-deps/ beside the build folders, where nothing but the tests looks. An installed package is used as
# it is. A failed download leaves the other tests working; the server tests then fail and say why.
unpack_test_server() {
    if dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
        return 0
    fi
    local dest version tmp
    dest="$(cd "$(dirname "$0")/.." && pwd)/build-deps/firebird3.0-server"
    version=$(dpkg-query -W -f='${Version}' firebird3.0-server-core)
    if [ -x "$dest/usr/sbin/firebird" ] && [ "$(cat "$dest/version" 2>/dev/null)" = "$version" ]; then
        return 0
    fi
    echo "Unpacking firebird3.0-server $version for the tests into $dest"
    tmp=$(mktemp -d)
    download() { (cd "$tmp" && apt-get download -q -o APT::Sandbox::User=root "firebird3.0-server=$version"); }
    # Package lists older than the installed engine do not know its version: they are read again once.
    if ! download && ! { $SUDO apt-get update -q && download; }; then
        echo "warning: firebird3.0-server $version could not be downloaded; the server tests will fail" >&2
        rm -rf "$tmp"
        return 0
    fi
    rm -rf "$dest"
    mkdir -p "$dest"
    dpkg-deb -x "$tmp"/firebird3.0-server_*.deb "$dest"
    echo "$version" > "$dest/version"
    rm -rf "$tmp"
}

if [ "${1:-}" != "--fuzz" ]; then
    unpack_test_server
fi
