# Shared settings of the build scripts; sourced, not run.
VOSSA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$VOSSA_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
JOBS=${JOBS:-$(nproc)}

# configure_build <dir> <cmake args...>: configures with Ninja unless already configured alike.
configure_build() {
  local dir=$1; shift
  cmake -S "$VOSSA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# The optimised, hardened build that users run and benchmarks measure (no sanitizers).
RELEASE_BUILD=${VOSSA_RELEASE_DIR:-${VOSSA_BENCH_DIR:-$VOSSA_ROOT/build-release}}

# build_release [ninja args...]: configures and builds RELEASE_BUILD.
build_release() {
  configure_build "$RELEASE_BUILD" -DCMAKE_BUILD_TYPE=Release -DVOSSA_SANITIZE=OFF
  cmake --build "$RELEASE_BUILD" -j "$JOBS" -- "$@"
}
