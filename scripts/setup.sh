#!/usr/bin/env bash
# Installs from Debian's packages whatever a fresh machine lacks to build, test,
# benchmark and fuzz vrenk. Does nothing when everything is there.
set -euo pipefail

need=()
have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }
# chromium, libxml2-utils (xmllint) and libpng-dev: the tests render the report page,
# parse it and look at the screenshot. libnetcdf-dev builds vrenk_convert; netcdf-bin
# (ncdump, ncgen) and cdo are the independent NetCDF readers and writers its tests check
# against.
for pkg in cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev time \
  chromium libxml2-utils libpng-dev libnetcdf-dev netcdf-bin cdo; do
  have_pkg "$pkg" || need+=("$pkg")
done
if [ "${VRENK_SETUP_FUZZ:-0}" = 1 ]; then
  for pkg in clang libclang-rt-14-dev; do
    have_pkg "$pkg" || need+=("$pkg")
  done
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
