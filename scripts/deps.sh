#!/usr/bin/env bash
# Installs the Debian packages Quarvo needs to build, run and be tested.
# Usage: scripts/deps.sh [--test]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libqt6opengl6-dev fonts-dejavu-core
  libsqlite3-dev libsodium-dev libarchive-dev libicu-dev
  # SHA-256 of archived files (the manifests), through the EVP interface.
  libssl-dev
  # The text of the documents: PDF text layers, OCR of scans in French and English.
  libpoppler-qt6-dev libtesseract-dev tesseract-ocr-eng tesseract-ocr-fra
  # Scanning into a subject: libsane and its backends (the tests use its
  # virtual "test" scanner).
  libsane-dev libsane1
  # The release cabinet beside the setup program is made at build time.
  gcab
)
testing=false
if [[ "${1:-}" == "--test" ]]; then
  testing=true
  # cabextract and unzip read the setup's cabinets and backups as second readers.
  packages+=(sqlite3 xvfb xauth locales poppler-utils cabextract unzip)
  # The document index bench compares with the tesseract command.
  packages+=(tesseract-ocr)
  # The preview bench compares with ImageMagick's convert.
  packages+=(imagemagick)
  # A compiler cache: test.sh builds in a fresh folder each time it is cloned.
  packages+=(ccache)
fi

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Some tests run again under a German locale (decimal comma), which a fresh
# system does not have.
has_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }
if $testing && ! has_locale; then
  echo "Generating locale de_DE.UTF-8"
  # localedef exits non-zero on mere warnings: what counts is the locale.
  "${sudo[@]}" localedef -c -i de_DE -f UTF-8 de_DE.UTF-8 || true
  has_locale || { echo "could not generate the locale de_DE.UTF-8" >&2; exit 1; }
fi
exit 0
