#!/usr/bin/env bash
# Runs the peer slideshow pipeline, the encode-only floor and export_slideshow one after another
# on the same 20 photos and settings, and prints each one's wall time and peak memory with the
# ratios. Usage: bench/scripts/compare-export.sh [WORK_DIR] [BASELINE_DIR]
#   WORK_DIR      photos, music and outputs (default: a fresh folder under /tmp)
#   BASELINE_DIR  the peer and floor scripts (default: ../shared/bench beside the checkout)
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/compare-export.XXXXXX)}
base=${2:-$here/../shared/bench}
harness=$here/build/bench/export_slideshow
[ -x "$harness" ] || { echo "build first: scripts/build" >&2; exit 2; }
[ -x "$base/peer-slideshow.sh" ] || { echo "no peer pipeline in $base" >&2; exit 2; }
mkdir -p "$work"
bash "$base/make-photos.sh" "$work/photos" 20
[ -s "$work/music.m4a" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" \
    -t 60 -c:a aac "$work/music.m4a"

# Prints "SECONDS KILOBYTES" for the command.
measure() {
    local log=$work/time.log
    /usr/bin/time -f "%e %M" -o "$log" "$@" > "$work/last.out" 2> "$work/last.err" || { cat "$work/last.err" >&2; exit 1; }
    cat "$log"
}

rm -f "$work/peer.mov" "$work/floor.mp4" "$work/ours.mov"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r peer_s peer_kb < <(measure bash "$base/peer-slideshow.sh" "$work/photos" "$work/peer.mov")
read -r floor_s floor_kb < <(measure bash "$base/encode-floor.sh" "$work/floor.mp4")
photos=()
for i in $(seq 1 20); do photos+=("$work/photos/p$i.jpg"); done
read -r ours_s ours_kb < <(measure "$harness" --out "$work/ours.mov" --music "$work/music.m4a" --size 1280x720 \
    --fps 30 --kbps 8000 --seconds-per-photo 3 "${photos[@]}")
tail -1 "$work/last.out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "peer %.2f s %d MB | floor %.2f s %d MB | export_slideshow %.2f s %d MB\n" \
    "$peer_s" $((peer_kb / 1024)) "$floor_s" $((floor_kb / 1024)) "$ours_s" $((ours_kb / 1024))
awk -v o="$ours_s" -v p="$peer_s" -v f="$floor_s" 'BEGIN { printf "export/peer %.2fx  export/floor %.2fx\n", o / p, o / f }'
