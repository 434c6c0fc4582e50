#!/bin/sh
# Frame rate of the prairie at each complexity, off-screen at 640 x 480 with
# a fixed clock step: a game is started and the craft flies west from its
# start at full throttle (over the gorge and the town, unhurt); the 600
# frames of play from the 200th on are timed by the arrival of the craft's
# per-frame report. Best of N runs (default 2) per level, in frames a second.
# Usage: tools/prairie_frame_rate.sh [BUILD_DIR]
set -e
build=$(cd "${1:-build}" && pwd)
data="$build/data"
[ -d "$data/bin" ] || { echo "no data tree in $data (make data)" >&2; exit 1; }
runs=${N:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The gun on the start screen starts a game; play begins at frame 136.
printf '10 key 83 1\n12 key 83 0\n136 key 6 1\n' > "$tmp/script"

# frames_per_second OPTIONS...: one run.
frames_per_second() {
    ( cd "$data/bin" && GV_ENV_HEADLESS=1 SDL_AUDIODRIVER=dummy GV_ENV_CLOCK_STEP=0.0333333 \
        GV_ENV_FRAME_LIMIT=940 GV_ENV_INPUT_SCRIPT="$tmp/script" G_ENV_MSG_VERBOSITY=DETAIL \
        stdbuf -oL "$build/volo" -god "$@" 2>/dev/null ) |
        grep --line-buffered -E '^GV: craft (336|936) ' |
        while read -r line; do date +%s.%N; done |
        awk 'NR == 1 { t = $1 } NR == 2 { printf "%.1f\n", 600 / ($1 - t) }'
}

for level in 1 2 3 4 5; do
    flag=""
    [ "$level" -gt 1 ] && flag="-$level"
    i=0
    : > "$tmp/rates"
    while [ $i -lt "$runs" ]; do
        frames_per_second $flag >> "$tmp/rates"
        i=$((i + 1))
    done
    sort -n "$tmp/rates" | tail -1 | awk -v l="$level" '{ printf "complexity %d: %s frames a second (%.2f ms a frame)\n", l, $1, 1000 / $1 }'
done
