#!/usr/bin/env bash
# Installs what is missing, builds the program in release mode and makes its Debian package
# (build-pkg/tesourim_VERSION_ARCH.deb), to be installed with `apt install ./build-pkg/tesourim_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DTESOURIM_TESTS=OFF -DTESOURIM_BENCH=OFF
cmake --build build-pkg -j"$(nproc)" --target tesourim desktop_files
(cd build-pkg && cpack -G DEB)
ls build-pkg/tesourim_*.deb
