#!/usr/bin/env bash
# Installs what is missing, builds optimised and starts the configuration tool.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF >/dev/null
./scripts/fresh-autogen.sh "$build"
cmake --build "$build" -j "$(nproc)"
program="$build/app/kxinit/KXInit"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the libraries. The configuration tool's main window is not part of the build yet,"
echo "so there is no program to start; ./test.sh runs what exists."
