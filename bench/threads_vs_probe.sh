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
# BASELINE=OTHER_BUILD_DIR measures that build's all-cores run too, in the same rounds, so that
# an older build and this one are compared on the same machine state.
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
ours() {  # size threads frames place [wrapper] [build]
    local s=$1 out=$shm/frames
    [ "$4" = disk ] && out=$disk/frames
    TARVIK_SYNC=0 TARVIK_THREADS=$2 ${5:-} "${6:-$build}/bench_morph_sequence" \
        --left "$peers/inputs/astronaut_$s.tga" --right "$peers/inputs/chelsea_$s.tga" \
        --meshes "$peers/inputs/meshes_$s.json" --frames "$3" --rle --out "$out" |
        sed -n 's/.*"fps_loop": \([0-9.]*\).*/\1/p'
    rm -rf "$out"
}
probe() {  # impl threads
    grep "\"impl\": \"probe_$1\"" | grep "\"threads\": $2[,}]" | sed -n 's/.*"fps": \([0-9.]*\).*/\1/p' |
        head -1
}

# Every round runs each of ours once and the probe once, one after another, so that a change of
# the machine's load in the middle falls on both; each figure is the median of the rounds.
rounds=${ROUNDS:-3}
printf "cores %s, %s rounds, load average %s\n" "$cores" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-10s %-6s %9s %9s | %9s %9s %9s | %8s %8s\n" size place "1 thread" "$cores thr" \
    "gather1" "gather15" "affine15" "1/g1" "$cores/g15"
for s in "${sizes[@]}"; do
    w=${s%x*}
    h=${s#*x}
    # As many frames as 200 at 640x480, and at least four per core, so that every core runs
    # steadily and a run's start (buffers, threads, cold caches) is not most of what is timed.
    frames=$((200 * 307200 / (w * h)))
    ((frames < 4 * cores)) && frames=$((4 * cores))
    log=$shm/$s.log
    : >"$log"
    for ((r = 0; r < rounds; ++r)); do
        for place in "${places[@]}"; do
            echo "one $place $(ours "$s" 1 "$frames" "$place")" >>"$log"
            echo "all $place $(ours "$s" "$cores" "$frames" "$place")" >>"$log"
            [ -n "${BASELINE:-}" ] &&
                echo "base $place $(ours "$s" "$cores" "$frames" "$place" "" "$BASELINE")" >>"$log"
        done
        p=$("$peers/build/probe" "$w" "$h" "$peers/inputs" "$shm/probe" 2 2>/dev/null || true)
        echo "g1 - $(echo "$p" | probe gather_blend 1)" >>"$log"
        echo "g15 - $(echo "$p" | probe gather_blend_mt 15)" >>"$log"
        echo "a15 - $(echo "$p" | probe affine_blend_mt 15)" >>"$log"
    done
    # One thread: the vCPUs of a shared machine differ in speed by 2x or more, so ours and the
    # probe's one-thread gather run on the same CPU, one right after the other, on every CPU;
    # the ratio is the median over the CPUs.
    if [ -n "${PIN:-1}" ] && [ "${PIN:-1}" != 0 ]; then
        for ((c = 0; c < cores; ++c)); do
            g=$(stdbuf -oL taskset -c "$c" "$peers/build/probe" "$w" "$h" "$peers/inputs" \
                "$shm/probe" 2 2>/dev/null | grep -m1 '"impl": "probe_gather_blend"' |
                sed -n 's/.*"fps": \([0-9.]*\).*/\1/p' || true)
            for place in "${places[@]}"; do
                o=$(ours "$s" 1 "$frames" "$place" "taskset -c $c")
                echo "pin $place $c $o $g $(echo "$o / $g" | bc -l)" >>"$log"
            done
        done
    fi
    pick() { awk -v k="$1" -v p="$2" '$1 == k && $2 == p {print $3}' "$log" | median; }
    g1=$(pick g1 -)
    g15=$(pick g15 -)
    a15=$(pick a15 -)
    for place in "${places[@]}"; do
        one=$(pick one "$place")
        all=$(pick all "$place")
        printf "%-10s %-6s %9s %9s | %9s %9s %9s | %8.2f %8.2f\n" "$s" "$place" "$one" "$all" \
            "$g1" "$g15" "$a15" "$(echo "$one / $g1" | bc -l)" "$(echo "$all / $g15" | bc -l)"
        if [ -n "${BASELINE:-}" ]; then
            base=$(pick base "$place")
            printf "%-10s %-6s baseline %s thr %s: %.2f of the probe's g15; this build %.2fx the baseline\n" \
                "$s" "$place" "$cores" "$base" "$(echo "$base / $g15" | bc -l)" "$(echo "$all / $base" | bc -l)"
        fi
        # Every round's ratio, to show how steady the figure is.
        awk -v p="$place" '$1 == "all" && $2 == p {print $3}' "$log" >"$shm/all"
        awk '$1 == "g15" {print $3}' "$log" >"$shm/g15"
        printf "%-10s %-6s %s/g15 by round:" "$s" "$place" "$cores"
        paste "$shm/all" "$shm/g15" | awk '{printf " %.2f", $1 / $2}'
        echo
    done
    for place in "${places[@]}"; do
        awk -v p="$place" '$1 == "pin" && $2 == p' "$log" | sort -g -k6 | awk -v s="$s" -v p="$place" '
            {cpu[NR] = $3; o[NR] = $4; g[NR] = $5; r[NR] = $6}
            END {
                if (NR == 0) exit
                m = int((NR + 1) / 2)
                printf "%-10s %-6s one thread pinned, %d CPUs: ours/probe median %.2f (cpu %s: %s vs %s fps), range %.2f-%.2f\n",
                    s, p, NR, r[m], cpu[m], o[m], g[m], r[1], r[NR]
            }'
    done
done
