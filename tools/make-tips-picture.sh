#!/usr/bin/env bash
# make-tips-picture.sh [BUILD-FOLDER]
# Makes the picture of the tips window (resources/ajuda/dicas.png): a picture of the ledger page
# on sample data, with arrows and notes pointing out its main controls. Run it again when the
# ledger page changes; the points below are where those controls sit in a 1280x800 window.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=resources/ajuda/dicas.png
RAW=$(mktemp /tmp/tesourim-dicas.XXXXXX.png)
trap 'rm -f "$RAW"' EXIT

# Last month has settled and open rows side by side.
CAPTURE_SIZE=1280x800 CAPTURE_MONTHS_BACK=1 bash tools/capture-main-window.sh "$RAW" "$BUILD" >/dev/null

FONT=DejaVu-Sans-Bold
draw=()
# note BOX-X BOX-Y TARGET-X TARGET-Y TEXT: a yellow note with its top left corner at BOX and an
# arrow from the note's nearest edge to TARGET.
note() {
  local bx=$1 by=$2 tx=$3 ty=$4 text=$5
  local lines w h
  lines=$(printf '%b' "$text" | wc -l)
  lines=$((lines + 1))
  w=$(printf '%b' "$text" | awk '{ if (length($0) > m) m = length($0) } END { print m }')
  w=$((w * 9 + 12))
  h=$((lines * 17 + 10))
  # The arrow leaves the note from the middle of the edge that faces the target.
  local sx=$((bx + w / 2)) sy=$((by + h / 2))
  if [ "$ty" -lt "$by" ]; then sy=$by; elif [ "$ty" -gt $((by + h)) ]; then sy=$((by + h)); fi
  if [ "$ty" -ge "$by" ] && [ "$ty" -le $((by + h)) ]; then
    if [ "$tx" -lt "$bx" ]; then sx=$bx; else sx=$((bx + w)); fi
  fi
  local head
  head=$(awk -v sx="$sx" -v sy="$sy" -v tx="$tx" -v ty="$ty" 'BEGIN {
    a = atan2(ty - sy, tx - sx); l = 16; s = 0.45
    printf "%d,%d %d,%d %d,%d", tx, ty, tx - l * cos(a - s), ty - l * sin(a - s),
                               tx - l * cos(a + s), ty - l * sin(a + s) }')
  draw+=(-stroke '#c00000' -strokewidth 4 -fill none -draw "line $sx,$sy $tx,$ty"
         -stroke '#c00000' -strokewidth 1 -fill '#c00000' -draw "polygon $head"
         -stroke '#c00000' -strokewidth 2 -fill '#fff6b0'
         -draw "roundrectangle $bx,$by $((bx + w)),$((by + h)) 8,8"
         -stroke none -fill '#202020' -font "$FONT" -pointsize 13
         -annotate "+$((bx + 8))+$((by + 18))" "$(printf '%b' "$text")")
}

note 470 250 540 168 "Coluna A Pagar:\nvalores que você deve pagar"
note 610 330 645 168 "Coluna A Receber:\nvalores que você vai receber"
note 770 410 750 168 "Coluna Liquidado:\no que já foi pago ou recebido"
note 40 300 14 56 "Marque Ocultar Efetivados\npara ver só as contas pendentes"
note 230 420 197 188 "Marca de efetivado: a conta\njá foi paga ou recebida"
note 430 95 333 57 "Novo Mês cria as contas do mês\na partir dos Lançamentos Padrão"

convert "$RAW" "${draw[@]}" -strip -colors 160 PNG8:"$OUT"
echo "$OUT: $(stat -c %s "$OUT") bytes"
