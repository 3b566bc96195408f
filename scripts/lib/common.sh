# Shared by the project's commands: installs missing Debian packages, builds
# the configurations, runs their tests and ends Wine's servers.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# need_packages PACKAGE...: installs those that are missing (as root, or
# through sudo); names the apt command when it cannot.
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "== installing ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "missing packages; run: apt-get install ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

native_packages=(cmake ninja-build g++ libgtest-dev googletest nlohmann-json3-dev binutils)
# What the tests alone need: the field test's checks read its file with jq.
test_packages=(jq)
windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest nlohmann-json3-dev)

jobs=$(nproc 2>/dev/null || echo 2)

# build NAME [CMAKE ARGUMENTS...]: configures and builds build/NAME; with
# build_targets set (an array), only those targets and what they need.
build_targets=()
build() {
  local name=$1
  shift
  cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" >/dev/null &&
    cmake --build "$root/build/$name" -j "$jobs" ${build_targets[@]+--target "${build_targets[@]}"}
}

# build_native [TARGET...], build_windows [TARGET...]: everything by default.
build_native() {
  local build_targets=("$@")
  build native -DCMAKE_BUILD_TYPE=RelWithDebInfo
}
# Release, as a DLL for shipping is built: GCC's -O3 finds what -O2 does not.
build_windows() {
  local build_targets=("$@")
  build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
}

# run_ctest NAME: the tests of build/NAME.
run_ctest() { ctest --test-dir "$root/build/$1" --output-on-failure --timeout 600; }

# stop_wine: ends the servers of the Windows build's Wine prefixes (the tests'
# and the runtime search tests'). Left running, a server holds the output of
# whoever started it open; the commands call this when they end, however.
stop_wine() {
  local prefix
  for prefix in wineprefix wineprefix-runtime; do
    [[ -d $root/build/windows/$prefix ]] && bash "$root/scripts/lib/wine_server.sh" stop "$root/build/windows/$prefix"
  done
  return 0
}
