#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the tools needs, and
# generates the comma locales that the tests run under. Does only what is missing; uses sudo
# when not run as root.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-liberation2
    libgtest-dev libgmp-dev
    locales
    xvfb xauth xdotool xclip x11-utils imagemagick tesseract-ocr time
    clang clang-format libclang-rt-14-dev
    librsvg2-bin gzip
    appstream desktop-file-utils groff-base man-db file
    dpkg-dev lintian
)
# Locales that write numbers with a decimal comma.
locales=(cs_CZ.UTF-8 de_DE.UTF-8)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# `locale -a` spells UTF-8 as utf8.
installed=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
generate=false
for l in "${locales[@]}"; do
    spelled=$(echo "${l%%.*}.utf8" | tr '[:upper:]' '[:lower:]')
    grep -qx "$spelled" <<<"$installed" && continue
    # Enabled in /etc/locale.gen, so that every later locale-gen keeps it.
    if grep -q "^# *$l UTF-8\$" /etc/locale.gen; then
        $sudo sed -i "s/^# *\\($l UTF-8\\)\$/\\1/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8\$" /etc/locale.gen; then
        echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    generate=true
done
if $generate; then
    $sudo locale-gen
fi
