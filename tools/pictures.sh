#!/bin/sh
# Off-screen pictures of every generated model (and of each world's terrain
# from a few viewpoints) through the model viewer, for a look at the content.
# Usage: tools/pictures.sh [BUILD_DIR]   (writes BUILD_DIR/pictures/*.png)
set -e
build=$(cd "${1:-build}" && pwd)
data="$build/data"
out="$build/pictures"
mkdir -p "$out"
views="$out/views"
mkdir -p "$views"
# Scripted viewpoints: turned around, and closer from above.
printf '2 vk 37 1\n30 vk 37 0\n' > "$views/turned.txt"
printf '2 vk 40 1\n12 vk 40 0\n13 char +\n14 char +\n15 char +\n' > "$views/closer.txt"

shoot() {  # dir model name script frames
    ( cd "$data/$1" &&
      GV_ENV_HEADLESS=1 GV_ENV_CLOCK_STEP=0.05 GV_ENV_FRAME_LIMIT="$5" GV_ENV_SCREENSHOT="$out/$3.png" \
      GV_ENV_INPUT_SCRIPT="$4" "$build/gvview" $banks "$2" > /dev/null 2>&1 ) ||
        echo "pictures: $1/$2 failed" >&2
}

count=0
for dir in junk prairie canyon tunnel water chicago; do
    [ -d "$data/$dir" ] || continue
    banks=$(cd "$data/$dir" && ls *.t97 2>/dev/null || true)
    [ "$dir" != junk ] && [ -f "$data/junk/junk.t97" ] && banks="../junk/junk.t97 $banks"
    for model in $(cd "$data/$dir" && ls *.flt *.gvm 2>/dev/null); do
        name="${dir}_${model%.*}"
        shoot "$dir" "$model" "$name" "" 3
        count=$((count + 1))
    done
done
# Each world as the craft sees it at its start (the game's start positions
# and angles), and looking back the other way.
world() {  # dir eye models...
    dir=$1
    eye=$2
    shift 2
    banks=$(cd "$data/$dir" && ls *.t97 2>/dev/null || true)
    back=$(echo "$eye" | awk -F, '{printf "%s,%s,%s,%s,%s,%s", $1, $2, $3, $4, $5 + 3.14159, $6}')
    for view in "start:$eye" "back:$back"; do
        ( cd "$data/$dir" &&
          GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=3 GV_ENV_SCREENSHOT="$out/world_${dir}_${view%%:*}.png" \
          "$build/gvview" --one "--eye=${view#*:}" $banks "$@" > /dev/null 2>&1 ) ||
            echo "pictures: world $dir failed" >&2
    done
}
world prairie 30400,-779,1195,-0.09,1.62,0 prater.flt t.flt
world canyon 28480,3076,10202,-0.01,-0.73,0 canter.flt canyon.flt lights.flt
world tunnel 41974,1182,-67000,-0.21,-0.2,-0.1 tunnel.flt
world water -98155,4836,-2362,-0.1,0.67,-0.02 watflr.flt water2.flt water3.flt
world chicago 33444,425,6565,0.1,1.6,0 chi.flt chbld.flt chbldlit.flt
echo "pictures: $count models in $out"
