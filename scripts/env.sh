# Sourced by the other scripts: the toolchain paths and the build parallelism.
if [ "$(uname -s)" = Darwin ]; then
  brew_prefix=$(brew --prefix)
  export PATH="$brew_prefix/opt/llvm/bin:$brew_prefix/opt/lld/bin:$PATH"
  export CMAKE_PREFIX_PATH="$brew_prefix/opt/qt:$brew_prefix/opt/openssl@3:${CMAKE_PREFIX_PATH:-}"
  jobs=$(sysctl -n hw.ncpu)
else
  jobs=$(nproc)
fi
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}
