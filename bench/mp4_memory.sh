#!/bin/bash
# /MP4's peak memory and time next to the ffmpeg program encoding the same TGA frames with the
# same settings (libx264, the program's preset or TARVIK_MP4_PRESET, CRF 18, yuv420p) on the same
# number of threads, in one run.
#   bench/mp4_memory.sh [BUILD_DIR] [WIDTH] [HEIGHT] [FRAMES] [THREADS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
w=${2:-4000}
h=${3:-3000}
frames=${4:-10}
shift $(($# < 4 ? $# : 4))
threads=("${@:-1 $(nproc)}")
preset=${TARVIK_MP4_PRESET:-ultrafast}  # the program's own when unset
read -r -a threads <<<"${threads[*]}"
work=$(mktemp -d /dev/shm/tarvik-mp4-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
measure() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
printf "%s x %s, %s frames, preset %s, load average %s\n" "$w" "$h" "$frames" "$preset" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %22s %22s %22s %8s\n" threads "frames only (s, MB)" "frames+MP4 (s, MB)" \
    "ffmpeg (s, MB)" "MB ratio"
for t in "${threads[@]}"; do
    rm -f KIVO*
    read -r s0 m0 < <(TARVIK_THREADS=$t measure "$build/tarvik" "$top/samples/FACE.TGA" \
        "$top/samples/CAT.TGA" /RX "$w" /RY "$h" /N "$frames" /K)
    rm -f KIVO*
    read -r s1 m1 < <(TARVIK_THREADS=$t measure "$build/tarvik" "$top/samples/FACE.TGA" \
        "$top/samples/CAT.TGA" /RX "$w" /RY "$h" /N "$frames" /K /MP4)
    read -r s2 m2 < <(measure ffmpeg -v error -y -threads 1 -filter_threads 1 -i KIVO%04d.tga \
        -threads "$t" -c:v libx264 -preset "$preset" -crf 18 -pix_fmt yuv420p -g 50 ff.mp4)
    printf "%-8s %14s %7d %14s %7d %14s %7d %8.2f\n" "$t" "$s0" $((m0 / 1024)) "$s1" \
        $((m1 / 1024)) "$s2" $((m2 / 1024)) "$(awk "BEGIN {print $m1 / $m2}")"
done
