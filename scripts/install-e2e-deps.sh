#!/usr/bin/env bash
# Installs what the browser tests need, once; quiet when all is there:
# Debian's chromium, node and npm when node is missing, and playwright-core
# into tests/e2e/node_modules as package-lock.json pins it. No browser is
# downloaded: the tests drive the system's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The lock file pins the version; npm ci installs exactly that. No browser
# is fetched: playwright-core has no install step of its own.
installed() {
  node -e '
    const lock = require("./tests/e2e/package-lock.json").packages["node_modules/playwright-core"].version;
    const have = require("./tests/e2e/node_modules/playwright-core/package.json").version;
    process.exit(lock === have ? 0 : 1);' 2>/dev/null
}
if ! installed; then
  (cd tests/e2e && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
