#!/bin/bash
# Frames per second of /K renders of the samples, all cores unless TARVIK_THREADS says otherwise:
# TGA frames only, frames and /MP4, and /NOTGA /MP4 (the video alone, from memory), side by side,
# with each video run's speed as a ratio of the TGA-only one. Each figure is the median of ROUNDS
# runs, the three kinds taking turns so that a change of load touches all alike. OTHER_TARVIK, if
# given, is measured the same way in the same rounds.
#   bench/mp4_speed.sh [BUILD_DIR] [FRAMES] [ROUNDS] [OTHER_TARVIK]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
frames=${2:-100}
rounds=${3:-5}
other=${4:+$(realpath "$4")}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-mp4-speed-XXXXXX")
trap 'rm -rf "$work"' EXIT
programs=(ours)
declare -A exe=([ours]="$build/tarvik")
[ -n "$other" ] && programs+=(other) && exe[other]=$other
kinds=("TGA" "TGA+MP4" "MP4 only")
declare -A words=([TGA]="" [TGA+MP4]="/MP4" ["MP4 only"]="/NOTGA /MP4")
run() {  # program width height kind: prints the seconds taken
    local d="$work/$1"
    rm -rf "$d" && mkdir -p "$d" && cd "$d"
    local t0 t1
    t0=$(date +%s%N)
    # shellcheck disable=SC2086
    env -u DISPLAY "${exe[$1]}" "$top/samples/FACE.TGA" "$top/samples/CAT.TGA" /RX "$2" /RY "$3" \
        /N "$frames" /K ${words[$4]} >/dev/null </dev/null || {
        echo "$1 failed at $2x$3 ($4)" >&2
        exit 1
    }
    t1=$(date +%s%N)
    awk "BEGIN {print ($t1 - $t0) / 1e9}"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf "%s frames, %s threads, median of %s rounds, load average %s\n" "$frames" \
    "${TARVIK_THREADS:-$(nproc)}" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-6s %-10s %10s %10s %10s %14s %14s\n" program size "TGA fps" "+MP4 fps" "MP4 fps" \
    "+MP4 ratio" "MP4-only ratio"
for size in 640x480 1920x1080; do
    w=${size%x*} h=${size#*x}
    declare -A times=()
    for ((r = 0; r < rounds; ++r)); do
        for p in "${programs[@]}"; do
            for k in "${kinds[@]}"; do times[$p/$k]+="$(run "$p" "$w" "$h" "$k") "; done
        done
    done
    for p in "${programs[@]}"; do
        declare -A fps=()
        for k in "${kinds[@]}"; do
            fps[$k]=$(awk "BEGIN {print $frames / $(tr ' ' '\n' <<<"${times[$p/$k]}" | grep . | median)}")
        done
        printf "%-6s %-10s %10.1f %10.1f %10.1f %13.2fx %13.2fx\n" "$p" "$size" "${fps[TGA]}" \
            "${fps[TGA+MP4]}" "${fps[MP4 only]}" "$(awk "BEGIN {print ${fps[TGA+MP4]} / ${fps[TGA]}}")" \
            "$(awk "BEGIN {print ${fps[MP4 only]} / ${fps[TGA]}}")"
        unset fps
    done
    unset times
done
