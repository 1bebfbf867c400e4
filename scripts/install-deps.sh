#!/usr/bin/env bash
# Installs on Debian 12 exactly the packages this project needs that are missing,
# and the pinned Lucide icon font from npm. Safe to run again: it only adds what is absent.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest
  # the updater tests make a TLS certificate for their local update service
  openssl
  # GUI: Dear ImGui with GLFW over Mesa's OpenGL
  libimgui-dev libstb-dev libglfw3-dev libgl-dev libgl1-mesa-dri mesa-utils
  # core libraries
  nlohmann-json3-dev zlib1g-dev libdeflate-dev libpng-dev nettle-dev libssl-dev libcurl4-openssl-dev
  libxml2-dev libre2-dev libhidapi-dev tcl8.6-dev
  # fonts
  fontconfig libfontconfig-dev fonts-inter fonts-jetbrains-mono fonts-noto-cjk
  # headless display, X input and screen dumps for GUI tests, peers for cross-checks
  xvfb xauth xdotool x11-apps gtkwave sigrok-cli iverilog python3 python3-jsonschema pngcheck
  # the parallel gzip the .qm benchmarks measure against
  pigz
  # the real OpenOCD, driving the simulated ARM debug port through remote_bitbang
  openocd
  # native message boxes and the Save dialog
  zenity
  # the Debian package: its build, its checks, and the icon's PNG sizes drawn from the SVG; the
  # package test runs the unpacked program in namespaces of its own (iproute2 brings up their
  # loopback)
  dpkg-dev fakeroot lintian desktop-file-utils appstream librsvg2-bin man-db iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm comes with the machine's Node.js; Debian's own npm conflicts with it.
if ! command -v npm >/dev/null 2>&1; then
  missing=(npm)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

# The Lucide icon font is compiled into the program; the version is pinned.
lucide_version="0.468.0"
lucide_dir="$here/third_party/lucide-static"
if [[ ! -f "$lucide_dir/node_modules/lucide-static/font/lucide.ttf" ]] ||
   ! grep -q "\"version\": \"$lucide_version\"" "$lucide_dir/node_modules/lucide-static/package.json" 2>/dev/null; then
  mkdir -p "$lucide_dir"
  (cd "$lucide_dir" && npm install --no-audit --no-fund --silent "lucide-static@$lucide_version" >/dev/null)
fi
# The official MCP TypeScript SDK at its locked version, for the test that drives the Agent Bridge
# as an outside agent does.
agent_client_dir="$here/tools/agent-client"
if [[ ! -d "$agent_client_dir/node_modules/@modelcontextprotocol/sdk" ]]; then
  (cd "$agent_client_dir" && npm ci --no-audit --no-fund --silent >/dev/null)
fi
echo "install-deps: all present"
