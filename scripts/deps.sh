#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing. Safe to run twice.
set -euo pipefail
need=()
pkgs=(build-essential cmake pkg-config libsqlite3-dev libpq-dev libssl-dev postgresql googletest libgtest-dev
      libgmock-dev libbenchmark-dev qt6-base-dev libgl-dev fonts-wqy-microhei
      qt6-translations-l10n libxlsxwriter-dev poppler-utils)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
