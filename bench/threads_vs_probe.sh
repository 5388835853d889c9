#!/bin/bash
# Frames per second of whole sequences (10 x 10 jittered mesh, nearest sampling, RLE frames) on
# one thread and on every core, next to the peer benchmark's probe measured in the same run.
#   bench/threads_vs_probe.sh PEERS_DIR [BUILD_DIR] [SIZES...]
# PEERS_DIR is a copy of the peer benchmark with its inputs made for the sizes (its common.py
# lists them; make_inputs.py writes them) and build/probe built. Frames go to /dev/shm, so that
# the disk does not time them.
set -euo pipefail
peers=$(cd "$1" && pwd)
build=$(cd "${2:-build}" && pwd)
shift $(($# < 2 ? $# : 2))
sizes=("${@:-640x480 1920x1080 4000x3000}")
read -r -a sizes <<<"${sizes[*]}"
cores=$(nproc)
out=/dev/shm/tarvik-threads-bench-$$
trap 'rm -rf "$out" "$out-probe"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours() {  # size threads frames
    local s=$1
    for run in 1 2 3; do
        TARVIK_THREADS=$2 "$build/bench_morph_sequence" --left "$peers/inputs/astronaut_$s.tga" \
            --right "$peers/inputs/chelsea_$s.tga" --meshes "$peers/inputs/meshes_$s.json" \
            --frames "$3" --rle --out "$out" | sed -n 's/.*"fps_loop": \([0-9.]*\).*/\1/p'
    done | median
}
probe() {  # size impl threads
    grep "\"impl\": \"probe_$2\"" | grep "\"threads\": $3[,}]" | sed -n 's/.*"fps": \([0-9.]*\).*/\1/p' |
        head -1
}

printf "cores %s, load average %s\n" "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-10s %10s %10s %8s | %14s %14s %14s\n" size "1 thread" "$cores thr" ratio \
    "probe gather1" "probe gather15" "probe affine15"
for s in "${sizes[@]}"; do
    w=${s%x*}
    h=${s#*x}
    # As many frames as 200 at 640x480, and at least four per core, so that every core runs
    # steadily and a run's start (buffers, threads, cold caches) is not most of what is timed.
    frames=$((200 * 307200 / (w * h)))
    ((frames < 4 * cores)) && frames=$((4 * cores))
    one=$(ours "$s" 1 "$frames")
    all=$(ours "$s" "$cores" "$frames")
    p=$("$peers/build/probe" "$w" "$h" "$peers/inputs" "$out-probe" 2 2>/dev/null || true)
    printf "%-10s %10s %10s %8.1f | %14s %14s %14s\n" "$s" "$one" "$all" \
        "$(echo "$all / $one" | bc -l)" "$(echo "$p" | probe "$s" gather_blend 1)" \
        "$(echo "$p" | probe "$s" gather_blend_mt 15)" "$(echo "$p" | probe "$s" affine_blend_mt 15)"
done
