#!/usr/bin/env bash
# Draws the face-value pictures of the printed pick-up bills, one file per
# face value: flag0050.jpg for 50, flag0100.jpg for 100 (the last four
# digits of the face value; 10000 gives flag0000.jpg). Needs ImageMagick and
# a font with Chinese characters; the pictures are kept in the repository,
# so this runs only when they change.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
font="$(fc-list :lang=zh file | head -n 1 | cut -d: -f1)"
draw() {  # value colour
    local name
    name="flag$(printf '%04d' $(( $1 % 10000 ))).jpg"
    convert -size 264x152 xc:white \
        -fill "$2" -stroke "$2" -draw "roundrectangle 4,4 259,147 18,18" \
        -fill white -stroke white -draw "roundrectangle 12,12 251,139 12,12" \
        -font "$font" -fill "$2" -stroke none \
        -pointsize 22 -gravity north -annotate +0+18 "面值" \
        -pointsize 54 -gravity center -annotate +0+16 "¥$1" \
        -quality 85 "$name"
}
draw 10 "#2e7d32"; draw 20 "#00838f"; draw 30 "#558b2f"; draw 50 "#1565c0"
draw 100 "#c62828"; draw 200 "#6a1b9a"; draw 300 "#ad1457"; draw 500 "#ef6c00"
draw 800 "#4e342e"; draw 1000 "#b71c1c"; draw 2000 "#283593"; draw 5000 "#37474f"
draw 10000 "#000000"
