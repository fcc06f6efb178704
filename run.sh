#!/usr/bin/env bash
# Installs what is missing, builds the game and its asset tree, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrin-vero stage_shaders assets
cd build/run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting under Xvfb"
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" ./tavrin-vero "$@"
fi
exec ./tavrin-vero "$@"
