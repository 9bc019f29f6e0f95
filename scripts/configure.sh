# Sourced by the scripts here: the one way they configure a build tree.

# configure_build DIR [CMAKE_OPTION...]: configures DIR with Ninja, RelWithDebInfo unless an option names
# another build type (the later -D wins), without cmake's chatter.
configure_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
