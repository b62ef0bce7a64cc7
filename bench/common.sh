# What the benchmark scripts share; sourced by them from the project's root.

# bench_grid_args SCRIPT [NX] [NY] [DAYS]: sets nx, ny and days (defaults 100 100 365), or
# stops with the script's usage.
bench_grid_args() {
  local script=$1
  shift
  nx=${1:-100}
  ny=${2:-100}
  days=${3:-365}
  local v
  for v in "$nx" "$ny" "$days"; do
    [[ $v =~ ^[1-9][0-9]*$ ]] || { echo "usage: bench/$script [NX] [NY] [DAYS]" >&2; exit 2; }
  done
}

# bench_build [CONFIGURE_OPTION...] -- TARGET...: sets build to the absolute build directory:
# BENCH_BUILD_DIR as it is, or build/release configured with the options and with the
# targets built.
bench_build() {
  local options=()
  while [[ $# -gt 0 && $1 != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  if [[ -n ${BENCH_BUILD_DIR:-} ]]; then
    build=$BENCH_BUILD_DIR
  else
    build=build/release
    cmake --preset release "${options[@]}" >/dev/null
    cmake --build --preset release --target "$@"
  fi
  build=$(cd "$build" && pwd)
}
