#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the local database beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=Release -DTESOURIM_TESTS=OFF -DTESOURIM_BENCH=OFF
cmake --build build-app -j"$(nproc)" --target tesourim
exec build-app/tesourim
