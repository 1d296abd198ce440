#!/bin/sh
# Start-up under Wine: process start to JNI_CreateJavaVM for the product, for
# a floor exe (same manifest, framework start, same jvm.dll) and for a copy of
# the floor, interleaved; prints medians, fastest runs and the ratios (the
# floor's copy to the floor shows the noise). A report, not a gate.
# Usage: bench/startup.sh [RUNS] [win64|win32]   (after a build into build/)
# KINDLING_BENCH_ALL=1 also prints every run's time.
#
# Everything runs on one CPU: with the wineserver and its clients moving
# between CPUs a run took 30 to 150 ms and two identical programs differed by
# up to 10 % over 101 runs; on one CPU the median and the fastest run agree.
set -eu
cd "$(dirname "$0")/.."
runs=${1:-101}
arch=${2:-win64}
bits=${arch#win}
tests=build/winetests$bits
zpath() { echo "Z:$(readlink -f "$1")" | tr / '\\'; }
pin=''
command -v taskset >/dev/null 2>&1 && pin='taskset -c 0'
# shellcheck disable=SC2086
WINEDEBUG=-all exec $pin tests/wine/run-wine "$arch" "build/wineprefix-bench/$arch" "$tests/startup_bench.exe" \
    "$(zpath "${KINDLING_EXE:-dist/$arch/kindling.exe}")" "$(zpath "$tests/startup_floor.exe")" "$(zpath "$tests/fakejvm/jvm.dll")" "$runs"
