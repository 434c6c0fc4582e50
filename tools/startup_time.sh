#!/bin/sh
# Start-up time of the game, off-screen, from launch to the first frame drawn
# (the moment the screenshot of frame 1 is written), to the end of the
# process, and the processor time of the whole run (user and system, steadier
# than the wall clock on a busy machine), median of N runs (default 7) for
# each option set. Beside it, in
# the same run, the model viewer drawing the prairie's terrain and town (the
# engine alone, the two largest models of the start world).
# Usage: tools/startup_time.sh [BUILD_DIR] [options...]   (default option sets:
# the prairie at complexity 1 and 5, and each other world)
set -e
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
data="$build/data"
[ -d "$data/bin" ] || { echo "no data tree in $data (make data)" >&2; exit 1; }
runs=${N:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] * 1000 }'; }

# measure LABEL DIR COMMAND...: prints the medians of first frame and end, in ms.
measure() {
    label=$1 dir=$2
    shift 2
    : > "$tmp/first"
    : > "$tmp/end"
    : > "$tmp/cpu"
    i=0
    while [ $i -lt "$runs" ]; do
        rm -f "$tmp/shot.png"
        t0=$(now)
        ( cd "$dir" && GV_ENV_HEADLESS=1 GV_ENV_FRAME_LIMIT=1 GV_ENV_SCREENSHOT="$tmp/shot.png" \
            /usr/bin/time -o "$tmp/time" -f "%U %S" "$@" > /dev/null 2>&1 )
        t2=$(now)
        t1=$(stat -c %.9Y "$tmp/shot.png")
        echo "$t0 $t1 $t2" | awk '{ print $2 - $1 >> "'"$tmp/first"'"; print $3 - $1 >> "'"$tmp/end"'" }'
        awk '{ print $1 + $2 }' "$tmp/time" >> "$tmp/cpu"
        i=$((i + 1))
    done
    printf '%-28s first frame %5s ms   exit %5s ms   processor %5s ms\n' "$label" \
        "$(median < "$tmp/first")" "$(median < "$tmp/end")" "$(median < "$tmp/cpu")"
}

if [ $# -gt 0 ]; then
    measure "volo $*" "$data/bin" "$build/volo" "$@"
else
    for args in "" "-5" "-c" "-t" "-w" "-h"; do
        measure "volo ${args:-(prairie)}" "$data/bin" "$build/volo" $args
    done
fi
measure "gvview prater.flt t.flt" "$data/prairie" "$build/gvview" prater.flt t.flt
