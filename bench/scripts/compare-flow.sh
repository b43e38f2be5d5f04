#!/usr/bin/env bash
# Exports one 20-photo, 60 s slideshow with music as a 1280 x 720, 30 fps, 8000 kbit/s movie
# through export_slideshow (the exporter alone) and export_flow (the main window's export flow),
# alternating RUNS times, and prints each run's wall and CPU (user + system) time and the ratios:
# on a shared machine the wall times swing with the load, the CPU times much less.
# Usage: bench/scripts/compare-flow.sh [RUNS] [WORK_DIR] [BASELINE_DIR]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
work=${2:-$(mktemp -d /tmp/compare-flow.XXXXXX)}
base=${3:-$here/../shared/bench}
for p in export_slideshow export_flow; do
    [ -x "$here/build/bench/$p" ] || { echo "build first: scripts/build" >&2; exit 2; }
done
mkdir -p "$work"
bash "$base/make-photos.sh" "$work/photos" 20
[ -s "$work/music.m4a" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" \
    -t 60 -c:a aac "$work/music.m4a"
photos=()
for i in $(seq 1 20); do photos+=("$work/photos/p$i.jpg"); done

# Prints "WALL CPU" of the command in seconds.
measure() {
    /usr/bin/time -f "%e %U %S" -o "$work/time.log" "$@" > "$work/last.out" 2> "$work/last.err" || { cat "$work/last.err" >&2; exit 1; }
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time.log"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
    rm -f "$work/harness.mov" "$work/flow.mov"
    read -r h hc < <(measure "$here/build/bench/export_slideshow" --out "$work/harness.mov" --music "$work/music.m4a" \
        --size 1280x720 --fps 30 --kbps 8000 --seconds-per-photo 3 "${photos[@]}")
    read -r f fc < <(measure "$here/build/bench/export_flow" --out "$work/flow.mov" --music "$work/music.m4a" \
        --seconds-per-photo 3 "${photos[@]}")
    awk -v r="$run" -v h="$h" -v f="$f" -v hc="$hc" -v fc="$fc" 'BEGIN {
        printf "run %d: wall export_slideshow %.2f s, export_flow %.2f s (%.3fx) | cpu %.2f s, %.2f s (%.3fx)\n",
            r, h, f, f / h, hc, fc, fc / hc }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
