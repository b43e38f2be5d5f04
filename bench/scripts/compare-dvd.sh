#!/usr/bin/env bash
# A DVD with a motion menu against the same DVD without one: ROUNDS paired rounds of export_dvd
# on the same 20 photos and music, each round the menu-less DVD and then the one with menu 0.
# Prints each run's wall time, peak memory and load average, each round's with-menu /
# without-menu ratio and their median.
# Usage: bench/scripts/compare-dvd.sh [WORK_DIR] [BASELINE_DIR]   (BASELINE_DIR: make-photos.sh)
# Environment: ROUNDS (default 3), MENU (default 0), ISO=1 also writes the disc image.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/compare-dvd.XXXXXX)}
base=${2:-$here/../shared/bench}
rounds=${ROUNDS:-3}
harness=$here/build/bench/export_dvd
[ -x "$harness" ] || { echo "build first: scripts/build" >&2; exit 2; }
mkdir -p "$work"
bash "$base/make-photos.sh" "$work/photos" 20
[ -s "$work/music.m4a" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" \
    -t 60 -c:a aac "$work/music.m4a"
photos=()
for i in $(seq 1 20); do photos+=("$work/photos/p$i.jpg"); done
extra=()
[ "${ISO:-0}" = 1 ] && extra+=(--iso)

load() { cut -d' ' -f1-3 /proc/loadavg; }
# Runs one DVD export into a fresh folder; prints "SECONDS KILOBYTES".
run() {
    local out=$work/$1; shift
    rm -rf "$out"; mkdir -p "$out"
    /usr/bin/time -f "%e %M" -o "$work/time.log" "$harness" --out "$out" --music "$work/music.m4a" \
        --seconds-per-photo 3 "${extra[@]}" "$@" "${photos[@]}" > "$work/last.out" 2> "$work/last.err" \
        || { cat "$work/last.err" >&2; exit 1; }
    cat "$work/time.log"
}

ratios=()
for round in $(seq 1 "$rounds"); do
    l=$(load)
    read -r plain_s plain_kb < <(run plain)
    printf "round %d without menu %7.2f s %5d MB  (load %s)  %s\n" "$round" "$plain_s" $((plain_kb / 1024)) "$l" \
        "$(grep -o 'render .*real time)' "$work/last.err")"
    l=$(load)
    read -r menu_s menu_kb < <(run menu --menu "${MENU:-0}")
    printf "round %d with menu    %7.2f s %5d MB  (load %s)  %s\n" "$round" "$menu_s" $((menu_kb / 1024)) "$l" \
        "$(grep -o 'render .*real time)' "$work/last.err")"
    ratio=$(awk -v m="$menu_s" -v p="$plain_s" 'BEGIN { printf "%.3f", m / p }')
    printf "round %d with-menu/without-menu %sx time, %.3fx peak memory\n" "$round" "$ratio" \
        "$(awk -v m="$menu_kb" -v p="$plain_kb" 'BEGIN { print m / p }')"
    ratios+=("$ratio")
done
median=$(printf "%s\n" "${ratios[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')
echo "with-menu/without-menu: ${ratios[*]} (median ${median}x)"
