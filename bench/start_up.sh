#!/bin/bash
# Start-up cost: the program with no arguments (the usage screen) and a 50-frame 320x200 /K run
# without video, next to the same executable with no video module beside it (a program built
# without FFmpeg) and, if given, another build's executable. Medians of RUNS runs, taken in turn.
#   bench/start_up.sh [BUILD_DIR] [OTHER_TARVIK] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
other=${2:-}
runs=${3:-21}
work=$(mktemp -d /dev/shm/tarvik-start-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare" "$work/out"
cp "$build/tarvik" "$build/MODERN.FON" "$work/bare/"
declare -A programs=([ours]="$build/tarvik" [no-video]="$work/bare/tarvik")
[ -n "$other" ] && programs[other]=$other
names=("${!programs[@]}")

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] / 1e6}'; }
declare -A usage render
for ((k = 0; k < runs; k++)); do
    for n in "${names[@]}"; do
        t=$(now)
        TARVIK_VIDEO=headless "${programs[$n]}" >/dev/null 2>&1 || true
        usage[$n]+="$(($(now) - t)) "
        rm -f "$work/out"/*
        t=$(now)
        (cd "$work/out" && TARVIK_VIDEO=headless "${programs[$n]}" "$top/samples/FACE.TGA" \
            "$top/samples/CAT.TGA" /K /N 50 >/dev/null 2>&1)
        render[$n]+="$(($(now) - t)) "
    done
done
printf "%-10s %12s %16s %14s\n" program "usage (ms)" "50x320x200 (ms)" "shared objects"
for n in "${names[@]}"; do
    objects=$(ldd "${programs[$n]}" | wc -l)
    printf "%-10s %12s %16s %14s\n" "$n" "$(tr ' ' '\n' <<<"${usage[$n]}" | grep . | median)" \
        "$(tr ' ' '\n' <<<"${render[$n]}" | grep . | median)" "$objects"
done
