#!/bin/sh
# Installs the Debian packages the build, the tests and the data generator need.
# Idempotent: does nothing when every package is already installed.
set -e
PACKAGES="
cmake make g++ pkg-config
libsdl2-dev libsdl2-mixer-dev
libfontconfig-dev libfreetype-dev fonts-liberation fonts-dejavu-core
libgl-dev libegl-dev libgl1-mesa-dri libglu1-mesa-dev
libpng-dev zlib1g-dev
libgtest-dev libgmock-dev libbenchmark-dev
clang libclang-rt-14-dev
openscenegraph libopenscenegraph-dev imagemagick sox time
"
missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
echo "install-deps: installing$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
