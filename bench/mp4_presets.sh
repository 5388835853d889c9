#!/bin/bash
# x264 presets for /MP4 against each other: for every preset, a /K /NOTGA /MP4 render's frames
# per second, the file's size, and PSNR and SSIM (RGB, by ffmpeg's filters) of the decoded video
# against the TGA frames of the same render, at each size. Run on a quiet machine, all cores.
#   bench/mp4_presets.sh [BUILD_DIR] [FRAMES] [PRESETS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
frames=${2:-100}
shift $(($# < 2 ? $# : 2))
presets=("${@:-fast faster veryfast superfast ultrafast}")
read -r -a presets <<<"${presets[*]}"
work=$(mktemp -d /dev/shm/tarvik-presets-XXXXXX)
trap 'rm -rf "$work"' EXIT
render() {  # width height dir [words...]
    local w=$1 h=$2 d=$3
    shift 3
    mkdir -p "$d" && cd "$d" && rm -f KIVO*
    env -u DISPLAY "$build/tarvik" "$top/samples/FACE.TGA" "$top/samples/CAT.TGA" /RX "$w" \
        /RY "$h" /N "$frames" /K "$@" >/dev/null </dev/null
}
now() { date +%s%N; }
printf "%s frames, %s threads, load average %s\n" "$frames" "${TARVIK_THREADS:-$(nproc)}" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-10s %-10s %8s %10s %9s %9s %8s\n" size preset fps "MP4 bytes" "PSNR dB" "min dB" SSIM
for size in 640x480 1920x1080; do
    w=${size%x*} h=${size#*x}
    render "$w" "$h" "$work/tga"
    for p in "${presets[@]}"; do
        t=$(now)
        TARVIK_MP4_PRESET=$p render "$w" "$h" "$work/$p" /NOTGA /MP4
        took=$(($(now) - t))
        read -r psnr low ssim < <(ffmpeg -hide_banner -nostats -i "$work/$p/KIVO.mp4" \
            -framerate 25 -i "$work/tga/KIVO%04d.tga" -lavfi \
            "[0:v]crop=$w:$h:0:0,format=gbrp,split[a][b];[1:v]format=gbrp,split[c][d];[a][c]psnr;[b][d]ssim" \
            -f null - 2>&1 | awk '/Parsed_psnr/ {for (i = 1; i <= NF; ++i) {if ($i ~ /^average:/) a = substr($i, 9); if ($i ~ /^min:/) m = substr($i, 5)}}
                /Parsed_ssim/ {for (i = 1; i <= NF; ++i) if ($i ~ /^All:/) s = substr($i, 5)} END {print a, m, s}')
        printf "%-10s %-10s %8.1f %10d %9s %9s %8s\n" "$size" "$p" \
            "$(awk "BEGIN {print $frames / ($took / 1e9)}")" "$(stat -c %s "$work/$p/KIVO.mp4")" \
            "$psnr" "$low" "$ssim"
        rm -rf "${work:?}/$p"
    done
done
