#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the Firebird server tests included).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

state=$(mktemp)
export TESOURIM_TEST_SERVER=127.0.0.1
export TESOURIM_TEST_SERVER_DIR
TESOURIM_TEST_SERVER_DIR=$(mktemp -d /tmp/tesourim-server-tests.XXXXXX)
chown firebird:firebird "$TESOURIM_TEST_SERVER_DIR"
cleanup() {
  bash scripts/fbserver.sh stop "$state" || true
  rm -rf "$state" "$TESOURIM_TEST_SERVER_DIR"
}
trap cleanup EXIT
bash scripts/fbserver.sh start "$state"

bash tools/check-includes.sh
ctest --test-dir build --output-on-failure -j2 --timeout 300
