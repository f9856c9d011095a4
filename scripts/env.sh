# Sourced by the other scripts: the toolchain paths and the build parallelism.
if [ "$(uname -s)" = Darwin ]; then
  brew_prefix=$(brew --prefix)
  export PATH="$brew_prefix/opt/llvm/bin:$brew_prefix/opt/lld/bin:$PATH"
  export CMAKE_PREFIX_PATH="$brew_prefix/opt/qt:$brew_prefix/opt/openssl@3:$brew_prefix/opt/curl:${CMAKE_PREFIX_PATH:-}"
  jobs=$(sysctl -n hw.ncpu)
else
  jobs=$(nproc)
fi
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

# Prints the path of the sample Mac volume in build/sample-volume, building it the first
# time (needs the dev build for the fixture signer).
sample_volume() {
  local volume=build/sample-volume
  if [ ! -f "$volume/.sample-volume" ]; then
    rm -rf "$volume"
    tools/make-sample-volume "$volume" --signer build/dev/tools/fixture-signer/archvane-fixture-sign >/dev/null
  fi
  echo "$volume"
}

# True when a window can be shown: a local macOS session, or an X11 or Wayland display.
has_display() {
  if [ "$(uname -s)" = Darwin ]; then
    [ -z "${SSH_CONNECTION:-}" ]
  else
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
  fi
}
