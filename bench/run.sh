#!/usr/bin/env bash
# Builds a release copy with the benchmarks and prints their table. Not part of
# the tests. Needs what scripts/install-deps.sh installs, plus curl.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
command -v curl >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq curl >/dev/null
# The catalogue pages' manifests come from nginx, as from a real content server.
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nginx-light >/dev/null
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF \
    -DVANTORIX_BUILD_BENCH=ON >/dev/null
cmake --build build/bench

python3 bench/bench.py build/bench

# The download with the window shown, from the tests' content server, against
# curl + flush.
python3 bench/download_shown.py build/bench
