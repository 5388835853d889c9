#!/usr/bin/env bash
# Set up a Debian machine, build Tarvik, and run it or its tests.
#   ./build.sh run [ARGS...]  install what is missing, build, run the program (default: the samples)
#   ./build.sh test           install what is missing, build normal and sanitizer builds, run all
#                             tests, and the threaded frame tests under ThreadSanitizer
#   ./build.sh build          install what is missing and build
#   ./build.sh fuzz [SECONDS] build the fuzz targets with clang and run each for SECONDS (60)
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libpng-dev libjpeg-dev libgif-dev zlib1g-dev console-setup-linux libavcodec-dev
          libavformat-dev libavfilter-dev libswscale-dev libavutil-dev libimagequant-dev
          libeigen3-dev libopencv-video-dev
          libopencv-imgproc-dev python3-skimage python3 python3-pil python3-numpy ffmpeg imagemagick
          giflib-tools hershey-fonts-data xvfb x11-utils xdotool openbox clang-format
          libdlib-dev libdlib-data libjpeg-turbo-progs gifsicle xfsprogs python3-opencv)

install_missing() {  # [packages...] (default: the build's)
    local missing=()
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Every command states all of its build directory's settings, so that what ran before it (a
# run, a fuzz build, an earlier checkout) never leaves a cached setting behind. `build/` has one
# configuration for running, building and testing; a run builds only the program from it.
normal=(-DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=ON -DTARVIK_TESTS=ON -DTARVIK_BENCH=ON
        -DTARVIK_SANITIZE=OFF -DTARVIK_FUZZ=OFF -DTARVIK_TSAN=OFF)
sanitize=(-DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON -DTARVIK_TESTS=ON -DTARVIK_BENCH=OFF
          -DTARVIK_SANITIZE=ON -DTARVIK_FUZZ=OFF -DTARVIK_TSAN=OFF)
threads=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_WERROR=ON -DTARVIK_TESTS=ON -DTARVIK_BENCH=OFF
         -DTARVIK_SANITIZE=OFF -DTARVIK_FUZZ=OFF -DTARVIK_TSAN=ON)
fuzzing=(-DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=OFF -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF
         -DTARVIK_SANITIZE=OFF -DTARVIK_FUZZ=ON -DTARVIK_TSAN=OFF)

configure() {  # dir, cmake settings...
    local dir=$1; shift
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}

configure_build() {  # dir, cmake settings...
    configure "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
    build)
        install_missing
        configure_build build "${normal[@]}"
        ;;
    run)
        install_missing
        configure build "${normal[@]}"
        cmake --build build --parallel "$(nproc)" --target tarvik
        if [ $# -eq 0 ]; then set -- samples/FACE.TGA samples/CAT.TGA; fi
        exec build/tarvik "$@"
        ;;
    test)
        install_missing
        # The code keeps the project's format (.clang-format); `clang-format -i` mends a file.
        find base app image match mesh morph anim ui platform tests bench fuzz -name '*.cpp' -o -name '*.h' |
            xargs clang-format --dry-run -Werror
        # Each room includes only the rooms below it (the table is in the script).
        python3 tools/check_includes.py
        configure_build build "${normal[@]}"
        (cd build && ctest --output-on-failure --parallel "$(nproc)")
        # The whole test binary once more as one process, in an order of its own: a test must
        # pass after any other, not only alone. The same seed repeats the order.
        seed=$(( $(date +%s) % 99999 + 1 ))
        echo "tarvik_tests as one process, shuffled with --gtest_random_seed=$seed"
        (cd build && ./tarvik_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
        configure_build build-sanitize "${sanitize[@]}"
        (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --output-on-failure --parallel "$(nproc)")
        # The tests that make frames on worker threads, under ThreadSanitizer: a worker that
        # reads anything the program's thread may write is a reported race.
        configure build-threads "${threads[@]}"
        cmake --build build-threads --parallel "$(nproc)" --target tarvik_tests
        (cd build-threads && TSAN_OPTIONS=halt_on_error=1 ./tarvik_tests --gtest_brief=1 \
            --gtest_filter='FrameSequence.*:MorphView.*:AnimVideo.GifIsTheSameOnAnyNumberOfThreads')
        ;;
    fuzz)
        seconds=${1:-60}
        install_missing
        install_missing clang libclang-rt-14-dev
        CC=clang CXX=clang++ configure_build build-fuzz "${fuzzing[@]}"
        # Each target grows its corpus in the build tree from the seeds kept in fuzz/corpus.
        pids=()
        for target in build-fuzz/*_fuzz; do
            name=$(basename "$target" _fuzz)
            mkdir -p "build-fuzz/corpus/$name"
            # A target may change its working directory: findings go by an absolute path.
            "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -artifact_prefix="$top/build-fuzz/$name-" \
                -print_final_stats=1 "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
                > "build-fuzz/$name.log" 2>&1 &
            pids+=("$!:$name")
        done
        failed=0
        for entry in "${pids[@]}"; do
            if wait "${entry%%:*}"; then
                echo "fuzz ${entry#*:}: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/${entry#*:}.log")"
            else
                echo "fuzz ${entry#*:}: FAILED (build-fuzz/${entry#*:}.log)"; tail -30 "build-fuzz/${entry#*:}.log"
                failed=1
            fi
        done
        exit $failed
        ;;
    *)
        echo "usage: ./build.sh run|test|build|fuzz" >&2
        exit 2
        ;;
esac
