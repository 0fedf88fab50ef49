#!/usr/bin/env bash
# make-readme-screenshot.sh [BUILD-FOLDER]
# Makes the README's picture of the main window (docs/tesourim.png) on sample data, under a
# private X display. Needs tesourim and gerar_dados built, Xvfb, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=docs/tesourim.png
RAW=$(mktemp /tmp/tesourim-tela.XXXXXX.png)
trap 'rm -f "$RAW"' EXIT
CAPTURE_SIZE=1280x800 CAPTURE_MONTHS_BACK=1 bash tools/capture-main-window.sh "$RAW" "$BUILD" >/dev/null
convert "$RAW" -strip -colors 128 PNG8:"$OUT"
echo "$OUT: $(stat -c %s "$OUT") bytes"
