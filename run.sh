#!/usr/bin/env bash
# Installs what is missing, builds and starts Velmora (on the simulated unit
# when no hardware is attached).
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target velmora
exec "$BUILD"/stage/opt/velmora/bin/velmora "$@"
