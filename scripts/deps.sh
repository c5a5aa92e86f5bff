# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs, and only those that are missing, so a warm machine pays nothing.
PACKAGES=(
  g++ cmake ninja-build ccache mold pkg-config
  libssl-dev libbrotli-dev zlib1g-dev libfmt-dev rapidjson-dev
  libboost1.81-dev libgtest-dev libgmock-dev libbenchmark-dev
  coturn nftables prosody
  python3
)

# The ASan+UBSan tree (build/sanitize) that scripts/test --sanitize runs the
# tests of and scripts/fuzz builds the fuzz targets in, from one compile of
# the server: clang 16, whose coverage libFuzzer needs (g++ has none it can
# read) and which compiles this tree in about half of g++'s time. clang 14
# lacks std::source_location with this libstdc++; 16 has it. The runtime
# package holds the sanitizers, llvm-16 the symbolizer for reports.
SANITIZE_PACKAGES=(clang-16 libclang-rt-16-dev libfuzzer-16-dev llvm-16)
SANITIZE_TREE_ARGS=(-DCMAKE_BUILD_TYPE=Debug -DVOREL_SANITIZE=address -DVOREL_FUZZ=ON -DVOREL_DEBUG_INFO=none
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
# Where the symbolizer is, for the sanitizers' reports.
export_symbolizer() {
  if [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
  fi
}

install_missing_packages() {
  local missing=()
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ccache shared by every clone on the machine: paths under the clone's root
# are hashed relative to it and the build folder is left out of the hash, so
# CI in a fresh clone reuses what a developer's clone compiled. The cap keeps
# the cache from growing without end; a cap the user configured wins.
configure_ccache() {
  export CCACHE_BASEDIR="$ROOT"
  export CCACHE_NOHASHDIR=1
  local config=""
  if [ -z "${CCACHE_MAXSIZE:-}" ] && command -v ccache >/dev/null; then
    config="$(ccache --show-config 2>/dev/null || true)"
    if grep -q '^(default) max_size' <<<"$config"; then
      export CCACHE_MAXSIZE=8G
    fi
  fi
}

# Prints "<what> in <seconds> s" for the step just finished (CI reads the
# split between configuring, building and testing from these lines).
report_step() {
  echo "== $1 in $(( $(date +%s) - $2 )) s" >&2
}

# Configure (when new, or when the options changed) and build one flavour
# into build/<name>. VOREL_JOBS caps the parallel compile jobs (default:
# every core this process may use). Extra arguments after "--" name the
# targets to build (default: all). BUILD_LABEL names the step in the lines
# it prints (default: the folder's name).
build_tree() {
  local dir="$1"; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  configure_ccache
  local label="${BUILD_LABEL:-$(basename "$dir")}"
  local wanted="${args[*]}"
  local start
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.vorel-configure-args" 2>/dev/null)" != "$wanted" ]; then
    start=$(date +%s)
    # Other options may name another compiler, which CMake only takes in a
    # new cache; the compiled objects stay in the compiler cache.
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    cmake -S "$ROOT" -B "$dir" -G Ninja "${args[@]}"
    printf '%s' "$wanted" > "$dir/.vorel-configure-args"
    report_step "$label: configure" "$start"
  fi
  start=$(date +%s)
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "${VOREL_JOBS:-$(nproc)}" --target "${targets[@]}"
  else
    cmake --build "$dir" --parallel "${VOREL_JOBS:-$(nproc)}"
  fi
  report_step "$label: build" "$start"
}

# After a full ctest run in the current build folder: every test the binaries
# list (ctest's one-per-test entries) ran in some shard, counted from the
# shards' own summaries in ctest's log. A mistake in the sharding would
# otherwise pass by running fewer tests.
check_every_test_ran() {
  local listed ran
  # Read the log first: `ctest -N` writes a new one.
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from [0-9]* test suites\{0,1\} ran\..*/\1/p' \
    Testing/Temporary/LastTest.log | awk '{ n += $1 } END { print n + 0 }')
  listed=$(ctest -N -L '^single$' | sed -n 's/^Total Tests: *//p')
  echo "== $(basename "$PWD"): ${ran} of ${listed} listed tests ran in the shards" >&2
  if [ "$ran" != "$listed" ]; then
    echo "error: the shards ran ${ran} tests, the binaries list ${listed}" >&2
    return 1
  fi
}
