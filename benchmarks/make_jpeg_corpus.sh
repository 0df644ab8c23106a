#!/usr/bin/env bash
# Writes whole JPEG files of several encoders into the folder $1, for
# bench_jpegverdict to read and to damage: libjpeg's cjpeg and jpegtran
# (libjpeg-turbo-progs), ImageMagick's convert and vips (libvips-tools),
# whichever are installed. Each file is named PICTURE.CODING.jpg; the
# benchmark counts its figures by CODING.
#
# The pictures are those that trouble a verdict on the data: photo-like
# texture, flat areas (a screenshot, a document page), noise, and photos
# whose last rows are one colour, which an arithmetic encoder codes in the
# zero bytes it leaves out.
set -euo pipefail
out="${1:?usage: make_jpeg_corpus.sh FOLDER}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
have convert || { echo "needs ImageMagick's convert" >&2; exit 1; }

# Pictures, as PPM (colour) and PGM (grey).
picture() { # name, convert arguments...
  local name="$1"
  shift
  convert "$@" -depth 8 "$work/$name.ppm"
}
picture photo -size 640x480 -seed 1 plasma:fractal -blur 0x1
picture photo-odd -size 333x251 -seed 2 plasma:fractal
picture noise -size 320x240 xc:gray +noise Random
picture gradient -size 480x320 gradient:navy-orange
picture screenshot -size 800x600 xc:'#ececec' -fill white -draw 'rectangle 0,0 799,28' \
  -fill '#3070c0' -draw 'rectangle 20,60 380,560' -fill black -draw 'line 400,80 780,80' \
  -draw 'line 400,120 700,120' -draw 'line 400,160 760,160' -fill '#ececec' -draw 'rectangle 0,560 799,599'
lines=""
for y in $(seq 80 22 760); do lines+="line 60,$y $((300 + (y * 37) % 260)),$y "; done
picture document -size 620x877 xc:white -fill black -draw "$lines"
for band in 16 24 32; do
  picture "photo-white$band" -size 640x480 -seed 3 plasma:fractal -fill white \
    -draw "rectangle 0,$((480 - band)) 639,479"
  picture "photo-black$band" -size 640x480 -seed 4 plasma:fractal -fill black \
    -draw "rectangle 0,$((480 - band)) 639,479"
done
picture photo-whitetop -size 512x384 -seed 5 plasma:fractal -fill white -draw 'rectangle 0,0 511,31'
picture flat -size 256x256 xc:'#808080'
picture photo-small -size 17x9 -seed 6 plasma:fractal

for source in "$work"/*.ppm; do
  name="$(basename "$source" .ppm)"
  if have cjpeg; then
    cjpeg -quality 90 -baseline "$source" >"$out/$name.cjpeg-baseline.jpg"
    cjpeg -quality 90 -optimize "$source" >"$out/$name.cjpeg-optimized.jpg"
    cjpeg -quality 90 -progressive "$source" >"$out/$name.cjpeg-progressive.jpg"
    cjpeg -quality 90 -restart 1 "$source" >"$out/$name.cjpeg-restart1.jpg"
    cjpeg -quality 90 -restart 3B "$source" >"$out/$name.cjpeg-restart3B.jpg"
    cjpeg -quality 90 -sample 1x1 "$source" >"$out/$name.cjpeg-444.jpg"
    cjpeg -quality 90 -sample 2x1 "$source" >"$out/$name.cjpeg-422.jpg"
    cjpeg -quality 95 -sample 2x2 "$source" >"$out/$name.cjpeg-420.jpg"
    cjpeg -quality 90 -grayscale "$source" >"$out/$name.cjpeg-grey.jpg"
    cjpeg -quality 90 -grayscale -progressive "$source" >"$out/$name.cjpeg-grey-progressive.jpg"
    cjpeg -quality 90 -arithmetic "$source" >"$out/$name.cjpeg-arithmetic.jpg"
    cjpeg -quality 90 -arithmetic -progressive "$source" >"$out/$name.cjpeg-arithmetic-progressive.jpg"
    cjpeg -quality 90 -arithmetic -restart 2 "$source" >"$out/$name.cjpeg-arithmetic-restart.jpg"
    cjpeg -quality 90 -arithmetic -grayscale "$source" >"$out/$name.cjpeg-arithmetic-grey.jpg"
    cjpeg -quality 75 -arithmetic -sample 1x1 "$source" >"$out/$name.cjpeg-arithmetic-444.jpg"
  fi
  if have jpegtran && have cjpeg; then
    cjpeg -quality 85 "$source" >"$work/$name.huffman.jpg"
    jpegtran -arithmetic "$work/$name.huffman.jpg" >"$out/$name.jpegtran-arithmetic.jpg"
    jpegtran -arithmetic -progressive "$work/$name.huffman.jpg" >"$out/$name.jpegtran-arithmetic-progressive.jpg"
    jpegtran -progressive "$work/$name.huffman.jpg" >"$out/$name.jpegtran-progressive.jpg"
    jpegtran -optimize -restart 4 "$work/$name.huffman.jpg" >"$out/$name.jpegtran-restart.jpg"
  fi
  convert "$source" -quality 85 "$out/$name.magick-baseline.jpg"
  convert "$source" -quality 85 -interlace Plane "$out/$name.magick-progressive.jpg"
  convert "$source" -quality 92 -sampling-factor 1x1 "$out/$name.magick-444.jpg"
  convert "$source" -quality 80 -colorspace Gray "$out/$name.magick-grey.jpg"
  if have vips; then
    vips jpegsave "$source" "$out/$name.vips-baseline.jpg" --Q 85
    vips jpegsave "$source" "$out/$name.vips-progressive.jpg" --Q 85 --interlace
    vips jpegsave "$source" "$out/$name.vips-optimized.jpg" --Q 85 --optimize-coding --strip
  fi
done
echo "$(ls "$out" | wc -l) files in $out"
