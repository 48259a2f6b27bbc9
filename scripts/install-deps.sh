#!/usr/bin/env bash
# Installs the Debian packages the build needs; quiet and quick when all are present.
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-multimedia-dev libjpeg62-turbo-dev libxml2-dev lld
          qt6-translations-l10n  # Qt's own texts (file dialogs, standard buttons) in the chosen language
          tzdata  # the zone rules a device's daylight-saving rule is taken from
          python3 xvfb xauth libxtst6  # the wizard's end-to-end runs and the review pictures
          openbox x11-utils libxcb1-dev  # the windows on a desktop with a window manager (ctest -R desktop_windows)
          clang libclang-rt-dev  # the fuzz build (tests/fuzz/build.sh) and its clang check in the test run
          libphonenumber-dev)  # tests only: the countries' trunk prefixes checked against its metadata
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
