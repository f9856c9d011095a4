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
# time (needs the dev build for the fixture signer). A volume made by an older generator
# lacks what was added since (a new group's folders), so it is made again.
sample_volume() {
  local volume=build/sample-volume
  local stamp
  stamp="generator=$(sha256sum tools/make-sample-volume | cut -d' ' -f1)"
  if [ "$(cat "$volume.made-by" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$volume"
    tools/make-sample-volume "$volume" --signer build/dev/tools/fixture-signer/archvane-fixture-sign >/dev/null
    printf '%s\n' "$stamp" >"$volume.made-by"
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
