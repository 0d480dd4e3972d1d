#!/usr/bin/env bash
# Installs the Debian packages the project needs, once; quiet when all are there.
# With package names as arguments, installs those instead.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  libsqlite3-dev libpq-dev postgresql
  libfmt-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-dev libssl-dev
  libxlsxwriter-dev libzip-dev
  libcairo2-dev libpango1.0-dev libcurl4-openssl-dev
)
[ $# -gt 0 ] && packages=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
