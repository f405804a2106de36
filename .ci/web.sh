#!/usr/bin/env bash
# The page: installs Emscripten, Chromium, Node.js and unzip when missing, the npm
# packages as package-lock.json pins them, builds the page with the web
# preset and the console tool beside it, then runs the browser tests, which
# hold the page to the console tool's output on the same files.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v em++ >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
# The zip's names are checked as Info-ZIP unpacks them.
command -v unzip >/dev/null || missing+=(unzip)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

export CXXFLAGS="-Werror"
jobs=$(nproc)

echo "== npm ci"
(cd web && npm ci --no-audit --no-fund)

echo "== the page, with the web preset"
cmake --preset web
cmake --build --preset web -j "$jobs"
[ -f build-web/index.html ] || { echo "build-web/index.html was not built"; exit 1; }

echo "== the console tool, its timed-lyric driver and the files the tests rip"
cmake -S . -B build
cmake --build build -j "$jobs" --target verslab make_page_files timed_dump

echo "== browser tests"
(cd web && node --test tests/page.test.mjs)
