#!/bin/bash
# /GIF of a /K run: the seconds the GIF takes and every frame's PSNR against its TGA, for this
# build and, if given, another build's executable, side by side in one run.
#   bench/gif_speed.sh [BUILD_DIR] [OTHER_TARVIK] [WIDTH] [HEIGHT] [FRAMES]
# The frames are rendered once by each program without /GIF and once with it; the difference is
# the GIF's time. TARVIK_THREADS applies to both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
other=${2:-}
w=${3:-1920}
h=${4:-1080}
frames=${5:-16}
work=$(mktemp -d /dev/shm/tarvik-gif-XXXXXX)
trap 'rm -rf "$work"' EXIT
declare -A programs=([ours]="$build/tarvik")
[ -n "$other" ] && programs[other]=$other

now() { date +%s%N; }
run() {  # program dir [words...]
    local p=$1 d=$2
    shift 2
    rm -rf "$d" && mkdir -p "$d"
    (cd "$d" && "$p" "$top/samples/FACE.TGA" "$top/samples/CAT.TGA" /RX "$w" /RY "$h" /N "$frames" \
        /K "$@" >/dev/null)
}
printf "%s x %s, %s frames, TARVIK_THREADS=%s, load average %s\n" "$w" "$h" "$frames" \
    "${TARVIK_THREADS:-all}" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %10s %10s %10s %12s %12s %10s\n" program "frames s" "+GIF s" "GIF s" "PSNR min dB" \
    "PSNR mean dB" "GIF bytes"
for n in "${!programs[@]}"; do
    t=$(now)
    run "${programs[$n]}" "$work/$n"
    plain=$(($(now) - t))
    t=$(now)
    run "${programs[$n]}" "$work/$n" /GIF
    with=$(($(now) - t))
    read -r lo mean < <(cd "$work/$n" && /usr/bin/python3 -c "
import sys
import numpy as np
from PIL import Image, ImageSequence
n = $frames
gif = [np.asarray(f.convert('RGB')).astype(float) for f in ImageSequence.Iterator(Image.open('KIVO.gif'))]
assert len(gif) == n, len(gif)
p = []
for k in range(n):
    t = np.asarray(Image.open('KIVO%04d.tga' % (k + 1)).convert('RGB')).astype(float)
    p.append(10 * np.log10(255.0 ** 2 / max(((gif[k] - t) ** 2).mean(), 1e-9)))
print('%.2f %.2f' % (min(p), sum(p) / n))
")
    printf "%-8s %10.2f %10.2f %10.2f %12s %12s %10s\n" "$n" "$(awk "BEGIN {print $plain / 1e9}")" \
        "$(awk "BEGIN {print $with / 1e9}")" "$(awk "BEGIN {print ($with - $plain) / 1e9}")" \
        "$lo" "$mean" "$(stat -c %s "$work/$n/KIVO.gif")"
done
