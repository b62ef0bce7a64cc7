#!/usr/bin/env bash
# Installs from Debian's packages whatever a fresh machine lacks to build, test,
# benchmark and fuzz vrenk. Does nothing when everything is there.
# Works on Debian 12 and 13: the clang runtime (sanitizers, libFuzzer) is the one
# that matches the installed clang.
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=0
have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }
install_missing() {
  local need=() pkg
  for pkg in "$@"; do
    have_pkg "$pkg" || need+=("$pkg")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  echo "setup: installing ${need[*]}"
  if [ "$updated" = 0 ]; then
    $SUDO apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
}

# The clang runtime package for the installed clang: the unversioned package of the
# release's default clang when it exists (Debian 12 and later), else the one named
# after clang's major version (libclang-rt-14-dev and the like).
clang_runtime_pkg() {
  if apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    echo libclang-rt-dev
  else
    local major
    major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
    [ -n "$major" ] || { echo "setup: cannot tell the version of clang" >&2; exit 1; }
    echo "libclang-rt-$major-dev"
  fi
}

# chromium, libxml2-utils (xmllint), python3-html5lib and libpng-dev: the tests render the
# report pages, parse them as XML and as a browser parses HTML, and look at the screenshots. parallel (GNU parallel): the test of many basins
# runs vrenk and vrenk_report over several projects with it, as the README shows. libnetcdf-dev builds vrenk_convert; netcdf-bin
# (ncdump, ncgen) and cdo are the independent NetCDF readers and writers its tests check
# against. vrenk_convert reads the chunks of NetCDF-4 variables through HDF5 itself
# (libhdf5-dev, which libnetcdf-dev brings, named here as it is used directly) and
# inflates them with libdeflate-dev, about three times as fast as zlib. pkg-config finds
# all three (libnetcdf-dev only recommends it, and a machine may not install recommends).
# libcli11-dev (CLI11, header-only) parses the tools' command lines; nco (ncks, ncatted)
# builds the product-shaped inputs of vrenk_convert's tests, as hydrologists fix files;
# python3-netcdf4 and python3-numpy write product files the way netCDF4-python does and
# read the converted r2c back, independently of the converter.
install_missing cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev time \
  chromium libxml2-utils python3-html5lib libpng-dev parallel libnetcdf-dev netcdf-bin cdo libhdf5-dev libdeflate-dev pkg-config \
  libcli11-dev nco python3-netcdf4 python3-numpy
if [ "${VRENK_SETUP_FUZZ:-0}" = 1 ]; then
  install_missing clang
  if ! have_pkg "$(clang_runtime_pkg)" && [ "$updated" = 0 ]; then
    $SUDO apt-get update -qq  # the package lists may be missing on a fresh machine
    updated=1
  fi
  install_missing "$(clang_runtime_pkg)"
fi
