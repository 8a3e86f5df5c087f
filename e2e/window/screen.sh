# shellcheck shell=bash
# What the window shows, read back from screenshots, and where the page puts
# its controls (part of lib.sh).

# screenshot FILE: the window as it is now.
screenshot() { import -window "$window" "$1" 2>/dev/null; }

# pixel IMAGE X Y: "r,g,b" of a pixel of the image.
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

# window_pixel X Y: "r,g,b" of a pixel of the window now.
window_pixel() {
  screenshot "$scratch/now.png"
  pixel "$scratch/now.png" "$1" "$2"
}

# The number of colours on the window now: a blank one has a handful. The
# screenshot is left in $scratch/shot.png.
colours() {
  screenshot "$scratch/shot.png" || { echo 0; return; }
  identify -format '%k' "$scratch/shot.png" 2>/dev/null || echo 0
}

# wait_painted [COLOURS] [MESSAGE]: waits, at most 30 s, until the window
# shows more than COLOURS colours (default 50: anything drawn; the full page
# has hundreds); the last screenshot is left in $scratch/shot.png.
wait_painted() {
  local least=${1:-50} deadline=$(($(now_ms) + 30000)) seen
  while :; do
    seen=$(colours)
    [ "$seen" -gt "$least" ] && return 0
    [ "$(now_ms)" -lt "$deadline" ] || break
    sleep 0.02
  done
  failed "${2:-the window stayed blank} ($seen colours)"
}

# The words in a part of the window (WxH+X+Y, default all of it), read from a
# screenshot with OCR: "left top width height word" a line, in window pixels.
words() {
  screenshot "$scratch/shot.png" || return 0
  local crop=${1:-}
  local x0=0 y0=0
  if [ -n "$crop" ]; then
    x0=$(echo "$crop" | cut -d+ -f2) y0=$(echo "$crop" | cut -d+ -f3)
    convert "$scratch/shot.png" -crop "$crop" +repage -colorspace Gray -negate -resize 200% "$scratch/ocr.png"
  else
    convert "$scratch/shot.png" -colorspace Gray -negate -resize 200% "$scratch/ocr.png"
  fi
  OMP_THREAD_LIMIT=1 tesseract "$scratch/ocr.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x0="$x0" -v y0="$y0" \
      'NR > 1 && $12 != "" { printf "%d %d %d %d %s\n", x0 + $7 / 2, y0 + $8 / 2, $9 / 2, $10 / 2, $12 }'
}

# wait_for_word REGEX [TRIES] [CROP]: true once the part of the window shows a
# word matching the extended regular expression; the last reading is left in
# $scratch/words.
wait_for_word() {
  for _ in $(seq "${2:-20}"); do
    words "${3:-}" >"$scratch/words"
    grep -Eq " $1\$" "$scratch/words" && return 0
    sleep 0.05
  done
  return 1
}

# measure_layout SCRIPT WIDTH HEIGHT: the JSON that one of the layout
# scripts beside this file prints for the fixture home: where the page puts
# its controls at that size, measured in chromium against the real back end.
measure_layout() {
  (cd "$e2e_dir" && MORVANE_BUILD_DIR="$build" node "$window_lib/$1" "$HOME" "$2" "$3")
}

# layout_point LAYOUT KEY[.KEY…]: "x y" of a control in the layout.
layout_point() {
  node -e 'let p = JSON.parse(process.argv[1]); for (const k of process.argv[2].split(".")) p = p[k]; console.log(p.x, p.y)' "$1" "$2"
}
