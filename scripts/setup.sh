#!/usr/bin/env bash
# Installs what Keplin needs to build and run on Debian 12: Debian packages, then the npm packages
# pinned in package-lock.json. With --tests, also what the tests and benchmarks need, Node.js 20
# and a Japanese locale among it.
set -euo pipefail
cd "$(dirname "$0")/.."

for_tests=false
[ "${1:-}" = "--tests" ] && for_tests=true

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_updated=false
apt_install() {
  if ! $apt_updated; then $sudo apt-get update -qq; apt_updated=true; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}

# Node.js first, so that a machine that cannot have the one it needs says so before the long install.
# Node.js may come from elsewhere than Debian (with its own npm); only a machine without it gets Debian's.
node_packages=()
command -v node >/dev/null 2>&1 || node_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || node_packages+=(npm)
if ((${#node_packages[@]})); then apt_install "${node_packages[@]}"; fi
if $for_tests; then
  source scripts/test-node.sh
  use_test_node
fi

# Building and running Keplin: the compiler and build tools, the libraries it links, and a font with
# the page's Japanese texts.
packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev
  fonts-noto-cjk
)
# The tests and benchmarks: GoogleTest and Google Benchmark; the web driver; X displays with a window
# manager, and the tools that drive them and read them back (keys, clipboard, window properties,
# screenshots, text recognition); GTK for Python, which the drag-and-drop tests drag from; the check
# of the installed desktop entry; and the locales package, for the Japanese desktop below.
if $for_tests; then
  packages+=(
    libgtest-dev libbenchmark-dev
    webkit2gtk-driver xvfb openbox wmctrl xdotool xclip x11-utils imagemagick tesseract-ocr
    python3-gi gir1.2-gtk-3.0 desktop-file-utils
    locales
  )
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then apt_install "${missing[@]}"; fi

# The tests run Keplin on a Japanese desktop too; GTK quietly speaks English under a locale that
# has not been generated. Only C and C.UTF-8 come generated. Running Keplin alone leaves the
# system's locales as they are.
if $for_tests && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  $sudo sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

# npm's own version may be newer than Debian's node package; either installs from the lockfile.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
