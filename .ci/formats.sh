#!/usr/bin/env bash
# The formats as the programs that read them take them: verslab-lrc writes
# a song of hostile words, the bundled example and every song of the shared
# corpus (or VERSLAB_CORPUS) in each format; ffmpeg reads the subtitles and
# the .lrc back, libass renders frames in the middle of sung lines, the JSON
# meets its schema, npm parsers and Chromium's <track> read each format as
# the JSON says. A few minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
install cmake:cmake g++:g++ make:make libuchardet-dev:/usr/include/uchardet/uchardet.h ffmpeg:ffmpeg \
  python3-jsonschema:/usr/lib/python3/dist-packages/jsonschema chromium:chromium nodejs:node npm:npm \
  fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
export CXXFLAGS="-Werror"

echo "== verslab-lrc"
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target verslab-lrc

echo "== the parsers"
(cd web && npm ci --no-audit --no-fund)

# A song whose words hold every character the formats' syntax uses, the
# bundled example, and the shared corpus beside the checkout, or where
# VERSLAB_CORPUS says.
hostile=$(mktemp -d)
trap 'rm -rf "$hostile"' EXIT
/usr/bin/python3 tests/formats/make_hostile_song "$hostile/hostile.kar"
folders=("$hostile" examples)
corpus=${VERSLAB_CORPUS:-../shared/corpus}
[ -d "$corpus" ] && folders+=("$corpus")
echo "== every format of ${folders[*]}, read back"
/usr/bin/python3 tests/formats/check_formats build/verslab-lrc "${folders[@]}" --frames 6 --chromium
