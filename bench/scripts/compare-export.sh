#!/usr/bin/env bash
# Runs the peer slideshow pipeline and the encode-only floor once, then ROUNDS paired rounds of
# export_slideshow followed by the same-content floor (x264 re-encoding that round's own
# pictures), on the same photos and settings. Prints each run's wall time, peak memory and the
# load average beside it, each round's ours / same-content ratio, their median, and the share of
# the export the encoder waited for pictures.
# Usage: bench/scripts/compare-export.sh [WORK_DIR] [BASELINE_DIR]
#   WORK_DIR      photos, music and outputs (default: a fresh folder under /tmp)
#   BASELINE_DIR  the peer and floor scripts (default: ../shared/bench beside the checkout)
# Environment: ROUNDS (default 3), LENGTH in seconds, a multiple of 60 (default 60: the 20
# photos once; 600 shows them ten times over), PEER=0 skips the peer and encode-only floor, HARNESS
# another build of export_slideshow.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/compare-export.XXXXXX)}
base=${2:-$here/../shared/bench}
rounds=${ROUNDS:-3}
length=${LENGTH:-60}
harness=${HARNESS:-$here/build/bench/export_slideshow}
[ -x "$harness" ] || { echo "build first: scripts/build" >&2; exit 2; }
[ -x "$base/peer-slideshow.sh" ] || { echo "no peer pipeline in $base" >&2; exit 2; }
[ -x "$base/same-content-floor.sh" ] || { echo "no same-content floor in $base" >&2; exit 2; }
[ $((length % 60)) -eq 0 ] && [ "$length" -gt 0 ] || { echo "LENGTH must be a multiple of 60" >&2; exit 2; }
mkdir -p "$work"
bash "$base/make-photos.sh" "$work/photos" 20
music=$work/music-$length.m4a
[ -s "$music" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" \
    -t "$length" -c:a aac "$music"

load() { cut -d' ' -f1-3 /proc/loadavg; }
# Prints "SECONDS KILOBYTES" for the command; its output goes to last.out and last.err.
measure() {
    local log=$work/time.log
    /usr/bin/time -f "%e %M" -o "$log" "$@" > "$work/last.out" 2> "$work/last.err" || { cat "$work/last.err" >&2; exit 1; }
    cat "$log"
}

if [ "${PEER:-1}" != 0 ]; then
    rm -f "$work/peer.mov" "$work/floor.mp4"
    l=$(load)
    read -r peer_s peer_kb < <(measure bash "$base/peer-slideshow.sh" "$work/photos" "$work/peer.mov")
    printf "peer           %7.2f s %5d MB  (load %s)\n" "$peer_s" $((peer_kb / 1024)) "$l"
    l=$(load)
    read -r floor_s floor_kb < <(measure bash "$base/encode-floor.sh" "$work/floor.mp4" "$length")
    printf "encode floor   %7.2f s %5d MB  (load %s)\n" "$floor_s" $((floor_kb / 1024)) "$l"
fi

photos=()
for r in $(seq 1 $((length / 60))); do
    for i in $(seq 1 20); do photos+=("$work/photos/p$i.jpg"); done
done
ratios=()
for round in $(seq 1 "$rounds"); do
    rm -f "$work/ours.mov" "$work/same.mp4"
    l=$(load)
    read -r ours_s ours_kb < <(measure "$harness" --out "$work/ours.mov" --music "$music" --size 1280x720 \
        --fps 30 --kbps 8000 --seconds-per-photo 3 "${photos[@]}")
    wait_line=$(grep -o "waited .*" "$work/last.err" || echo "waited ? s")
    printf "round %d ours   %7.2f s %5d MB  (load %s)  encoder %s\n" "$round" "$ours_s" $((ours_kb / 1024)) "$l" \
        "$wait_line"
    l=$(load)
    read -r same_s same_kb < <(measure bash "$base/same-content-floor.sh" "$work/ours.mov" "$work/same.mp4")
    same_enc=$(sed -n 's/^encode_seconds=//p' "$work/last.out")
    printf "round %d same   %7.2f s %5d MB  (load %s)  encode alone %.2f s\n" "$round" "$same_s" \
        $((same_kb / 1024)) "$l" "$same_enc"
    ratio=$(awk -v o="$ours_s" -v s="$same_enc" 'BEGIN { printf "%.3f", o / s }')
    mem=$(awk -v o="$ours_kb" -v s="$same_kb" 'BEGIN { printf "%.3f", o / s }')
    printf "round %d ours/same-content %sx time, %sx peak memory\n" "$round" "$ratio" "$mem"
    ratios+=("$ratio")
done
median=$(printf "%s\n" "${ratios[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')
echo "ours/same-content: ${ratios[*]} (median ${median}x) at ${length} s"
if [ "${PEER:-1}" != 0 ]; then
    awk -v o="$ours_s" -v p="$peer_s" -v f="$floor_s" \
        'BEGIN { printf "last round: export/peer %.2fx  export/encode-floor %.2fx\n", o / p, o / f }'
fi
