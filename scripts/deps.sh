# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs, and only those that are missing, so a warm machine pays nothing.
PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libssl-dev libbrotli-dev zlib1g-dev libfmt-dev rapidjson-dev
  libboost1.81-dev libgtest-dev libgmock-dev libbenchmark-dev
  coturn nftables prosody
)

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

# Configure (once) and build one flavour into build/<name>. VOREL_JOBS caps
# the parallel compile jobs (default: every core).
build_tree() {
  # ccache hits across clones of this repository on one machine: paths under
  # the clone's root are hashed relative to it.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" --parallel "${VOREL_JOBS:-$(nproc)}"
}
