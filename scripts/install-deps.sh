#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev libgl-dev nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev
    g++-mingw-w64-x86-64 wine
    clang libclang-rt-dev clang-format
    xvfb xauth fonts-dejavu-core openbox x11-utils
    openssl python3
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
# The workflow linter comes from the npm registry; any npm will do.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
