#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs what was installed: vrenk on the
# example project, and every vrenk_* tool of the build tree with --version.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PROJECT_VERSION
set -euo pipefail

build=$1
source=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
bin=$work/prefix/bin

# The program, from its installed place, on a copy of the example project.
[[ -x $bin/vrenk ]] || fail "vrenk not installed in $bin"
cp -r "$source/examples/grand_river" "$work/project"
mkdir -p "$work/project/debug"
if (cd "$work/project" && "$bin/vrenk" </dev/null >"$work/console.txt" 2>&1); then
  [[ -s $work/project/radcl/merged_met.r2c ]] || fail "installed vrenk wrote no output"
else
  fail "installed vrenk failed: $(tail -n 3 "$work/console.txt")"
fi

out=$("$bin/vrenk" --version 2>&1) || fail "vrenk --version: exit status $?"
[[ $out == "vrenk $version" ]] || fail "vrenk --version printed '$out', not 'vrenk $version'"

# Every tool built is installed next to it and answers --version with the project's version
# (as its last word: "vrenk_genproject 1.0").
tools=$(find "$build/tools" -type f -perm -u+x -name 'vrenk_*' -printf '%f\n' | sort -u)
[[ -n $tools ]] || fail "no tools found in $build/tools"
for tool in $tools; do
  if [[ ! -x $bin/$tool ]]; then
    fail "$tool is built but not installed"
    continue
  fi
  out=$("$bin/$tool" --version 2>&1) || fail "$tool --version: exit status $?"
  [[ ${out##* } == "$version" ]] || fail "$tool --version printed '$out', not the version $version"
done

# Nothing else: no test programs, no libraries.
extra=$(cd "$work/prefix" && find . -type f ! -path "./bin/vrenk*" -print)
[[ -z $extra ]] || fail "installed files other than the programs: $extra"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install: vrenk and $(echo $tools | wc -w) tools installed and run from $bin"
