#!/usr/bin/env bash
# What decoding the next photos ahead saves: ROUNDS paired rounds, each exporting one 20-photo
# slideshow of 3000 x 2000 JPEGs with music (1280 x 720, 30 fps, 8000 kbit/s) through
# export_flow (the main window's export flow) and export_slideshow (the exporter alone), each
# with --no-prefetch and without it. Prints every run's wall time, the share of the export the
# encoder waited for pictures, and the load average beside it.
# Usage: bench/scripts/compare-prefetch.sh [WORK_DIR] [BASELINE_DIR] [BIN_DIR]
#   BIN_DIR   where export_flow and export_slideshow are (default: build/bench of this checkout)
# Environment: ROUNDS (default 3), LENGTH in seconds, a multiple of 60 (default 60).
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/compare-prefetch.XXXXXX)}
base=${2:-$here/../shared/bench}
bin=${3:-$here/build/bench}
rounds=${ROUNDS:-3}
length=${LENGTH:-60}
for p in export_slideshow export_flow; do
    [ -x "$bin/$p" ] || { echo "build first: scripts/build" >&2; exit 2; }
done
[ $((length % 60)) -eq 0 ] && [ "$length" -gt 0 ] || { echo "LENGTH must be a multiple of 60" >&2; exit 2; }
mkdir -p "$work"
bash "$base/make-photos.sh" "$work/photos" 20
music=$work/music-$length.m4a
[ -s "$music" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" \
    -t "$length" -c:a aac "$music"
photos=()
for r in $(seq 1 $((length / 60))); do
    for i in $(seq 1 20); do photos+=("$work/photos/p$i.jpg"); done
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
# One export: prints its wall time, the encoder's wait and the load when it started.
run() {
    local label=$1 program=$2
    shift 2
    rm -f "$work/out.mov"
    local l
    l=$(load)
    local extra=()
    [ "$program" = export_slideshow ] && extra=(--size 1280x720 --fps 30 --kbps 8000)
    /usr/bin/time -f "%e %M" -o "$work/time.log" "$bin/$program" --out "$work/out.mov" --music "$music" \
        "${extra[@]}" --seconds-per-photo 3 "$@" "${photos[@]}" > "$work/last.out" 2> "$work/last.err" \
        || { cat "$work/last.err" >&2; exit 1; }
    read -r wall kb < "$work/time.log"
    local waited
    waited=$(grep -o "waited .*" "$work/last.err" || echo "waited ? s")
    printf "round %d %-26s %7.2f s %5d MB  encoder %s  (load %s)\n" "$round" "$label" "$wall" $((kb / 1024)) \
        "$waited" "$l"
}

for round in $(seq 1 "$rounds"); do
    run "export_flow --no-prefetch" export_flow --no-prefetch
    run "export_flow" export_flow
    run "export_slideshow --no-prefetch" export_slideshow --no-prefetch
    run "export_slideshow" export_slideshow
done
