#!/usr/bin/env bash
# The .lrc as players read it: verslab-lrc writes every song of the shared
# corpus (or VERSLAB_CORPUS) and the examples; ffmpeg's LRC reader and npm's
# clrc read each back with no line lost, no cue of words without length,
# the last line shown until its singing ends. Under a minute on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
install cmake:cmake g++:g++ make:make ffmpeg:ffmpeg nodejs:node npm:npm
uchardet_sources
export CXXFLAGS="-Werror"

echo "== verslab-lrc"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target verslab-lrc

echo "== clrc"
(cd web && npm ci --no-audit --no-fund)

folders=(examples)
corpus=${VERSLAB_CORPUS:-../shared/corpus}
[ -d "$corpus" ] && folders+=("$corpus")
echo "== the .lrc of ${folders[*]}, read back"
/usr/bin/python3 tests/timed/read_back_lrc.py build/verslab-lrc "${folders[@]}"
