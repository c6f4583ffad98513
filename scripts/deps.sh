#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the programs need, when
# any is missing. Uses sudo when not root.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      libwxgtk3.2-dev libwxgtk-webview3.2-dev libspdlog-dev libfmt-dev libjsoncpp-dev
      libcurl4-openssl-dev libgsf-1-dev libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev
      libtcmalloc-minimal4 ccache xvfb xauth fonts-nanum imagemagick attr python3 poppler-utils
      libcpp-httplib-dev locales
      samba acl smbclient xdotool openbox)
# The report browser prints through WebKitGTK directly; the table exports are opened
# in LibreOffice (headless) by a test.
PKGS+=(libwebkit2gtk-4.0-dev libgtk-3-dev libreoffice-calc-nogui)
# One query for every package: a repeated run with nothing missing takes a moment.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PKGS[@]}" 2>/dev/null \
  | sed -n 's/:install ok installed$//p' | tr '\n' ' ' || true) "
missing=()
for p in "${PKGS[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The toolkit's texts come out in Korean through a Korean locale (GTK's own
# translations come with GTK).
if ! locale -a 2>/dev/null | grep -qi '^ko_KR\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Generating the ko_KR.UTF-8 locale"
  $SUDO sed -i 's/^# *\(ko_KR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
