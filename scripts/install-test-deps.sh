#!/usr/bin/env bash
# Installs the Debian packages that only the tests use, once; quiet when all
# are there: wmf2svg (libwmf-bin, with the fonts it draws with) opens every
# report page file as a reader of its own.
set -euo pipefail
packages=(libwmf-bin fonts-urw-base35)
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
