# Sourced by the scripts here: the one way they configure a build tree.

# configure_build DIR [CMAKE_OPTION...]: configures DIR without cmake's chatter. A new tree is made with Ninja
# and RelWithDebInfo; a tree configured before keeps its own generator and build type. An option naming a
# build type sets it in either (the later -D wins).
configure_build() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@" >/dev/null
  else
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
}
