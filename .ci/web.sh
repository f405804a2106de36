#!/usr/bin/env bash
# The page: installs Emscripten, Chromium, Node.js and unzip when missing, the npm
# packages as package-lock.json pins them, builds the page with the web
# preset and both programs beside it, then runs the browser tests, which
# hold the page to verslab's and verslab-lrc's output on the same files.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
# unzip: the zip's names are checked as Info-ZIP unpacks them.
install emscripten:em++ chromium:chromium nodejs:node npm:npm cmake:cmake g++:g++ unzip:unzip
uchardet_sources

export CXXFLAGS="-Werror"
jobs=$(nproc)

echo "== npm ci"
(cd web && npm ci --no-audit --no-fund)

echo "== the page, with the web preset"
cmake --preset web
cmake --build --preset web -j "$jobs"
[ -f build-web/index.html ] || { echo "build-web/index.html was not built"; exit 1; }

echo "== the two programs and the files the tests rip"
cmake -S . -B build
cmake --build build -j "$jobs" --target verslab verslab-lrc make_page_files

echo "== browser tests"
(cd web && node --test tests/bundle.test.mjs tests/page.test.mjs)
