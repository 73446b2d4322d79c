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

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
