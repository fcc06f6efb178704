#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need.
# Runs apt-get only when something is missing.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ pkg-config git
  libsdl2-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libpng-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth mesa-utils libgl1-mesa-dri libegl1 mesa-vulkan-drivers libvulkan-dev libvulkan1
  glslang-tools spirv-tools vulkan-validationlayers
  fonts-dejavu-core
  python3 pngcheck sox gettext openssl lld
  libdeflate-dev rapidjson-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The glTF validator checks the generated models.
if ! NODE_PATH="$(npm root -g 2>/dev/null)" node -e "require('gltf-validator')" >/dev/null 2>&1; then
  echo "deps: installing gltf-validator"
  $SUDO npm install -g --silent gltf-validator >/dev/null 2>&1 || echo "deps: gltf-validator could not be installed"
fi
