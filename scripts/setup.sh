#!/usr/bin/env bash
# Installs the Debian packages Orbvane builds and tests with, when any is missing.
# Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libqscintilla2-qt6-dev
  libmozjs-102-dev
  python3-dev libpython3.11
  zlib1g-dev
  libssl-dev openssl
  libcurl4-openssl-dev
  nlohmann-json3-dev
  qtkeychain-qt6-dev
  libyara-dev yara
  libcapstone-dev capstone-tool
  libdw-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libclang-dev clang mingw-w64-common
  xauth xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
