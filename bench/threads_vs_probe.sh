#!/bin/bash
# Frames per second of whole sequences (10 x 10 jittered mesh, nearest sampling, RLE frames) on
# one thread and on every core, next to the peer benchmark's probe measured in the same run.
#   bench/threads_vs_probe.sh PEERS_DIR [BUILD_DIR] [SIZES...]
# PEERS_DIR is a copy of the peer benchmark with its inputs made for the sizes (its common.py
# lists them; make_inputs.py writes them) and build/probe built.
#
# The probe writes no file, so its figure holds no file system: ours are measured with the frames
# going to two places. "disk" is a directory on the file system of /var/tmp with TARVIK_SYNC=0:
# the files are made and written into the page cache as any program's are, but the run does not
# wait for the device (the flush per file is for renders that must survive a power cut, and
# times the disk, not the program). "tmpfs" is /dev/shm, where every page of a file is charged
# as shared memory, which costs more than the disk's page cache. FRAMES_DIRS="disk tmpfs" picks.
set -euo pipefail
peers=$(cd "$1" && pwd)
build=$(cd "${2:-build}" && pwd)
shift $(($# < 2 ? $# : 2))
sizes=("${@:-640x480 1920x1080 4000x3000}")
read -r -a sizes <<<"${sizes[*]}"
read -r -a places <<<"${FRAMES_DIRS:-disk tmpfs}"
cores=$(nproc)
disk=$(mktemp -d /var/tmp/tarvik-threads-bench-XXXXXX)
shm=$(mktemp -d /dev/shm/tarvik-threads-bench-XXXXXX)
trap 'rm -rf "$disk" "$shm"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours() {  # size threads frames place
    local s=$1 out=$shm/frames
    [ "$4" = disk ] && out=$disk/frames
    for run in 1 2 3; do
        TARVIK_SYNC=0 TARVIK_THREADS=$2 "$build/bench_morph_sequence" \
            --left "$peers/inputs/astronaut_$s.tga" --right "$peers/inputs/chelsea_$s.tga" \
            --meshes "$peers/inputs/meshes_$s.json" --frames "$3" --rle --out "$out" |
            sed -n 's/.*"fps_loop": \([0-9.]*\).*/\1/p'
    done | median
    rm -rf "$out"
}
probe() {  # size impl threads
    grep "\"impl\": \"probe_$2\"" | grep "\"threads\": $3[,}]" | sed -n 's/.*"fps": \([0-9.]*\).*/\1/p' |
        head -1
}

printf "cores %s, load average %s\n" "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-10s %-6s %9s %9s | %9s %9s %9s | %8s %8s\n" size place "1 thread" "$cores thr" \
    "gather1" "gather15" "affine15" "1/g1" "$cores/g15"
for s in "${sizes[@]}"; do
    w=${s%x*}
    h=${s#*x}
    # As many frames as 200 at 640x480, and at least four per core, so that every core runs
    # steadily and a run's start (buffers, threads, cold caches) is not most of what is timed.
    frames=$((200 * 307200 / (w * h)))
    ((frames < 4 * cores)) && frames=$((4 * cores))
    declare -A one all
    for place in "${places[@]}"; do
        one[$place]=$(ours "$s" 1 "$frames" "$place")
        all[$place]=$(ours "$s" "$cores" "$frames" "$place")
    done
    p=$("$peers/build/probe" "$w" "$h" "$peers/inputs" "$shm/probe" 2 2>/dev/null || true)
    g1=$(echo "$p" | probe "$s" gather_blend 1)
    g15=$(echo "$p" | probe "$s" gather_blend_mt 15)
    a15=$(echo "$p" | probe "$s" affine_blend_mt 15)
    for place in "${places[@]}"; do
        printf "%-10s %-6s %9s %9s | %9s %9s %9s | %8.2f %8.2f\n" "$s" "$place" "${one[$place]}" \
            "${all[$place]}" "$g1" "$g15" "$a15" "$(echo "${one[$place]} / $g1" | bc -l)" \
            "$(echo "${all[$place]} / $g15" | bc -l)"
    done
done
