#!/bin/sh
# Start-up under Wine: process start to JNI_CreateJavaVM for the product and
# for a floor exe (same manifest, framework start, same jvm.dll), interleaved;
# prints the medians and their ratio. A report, not a gate.
# Usage: bench/startup.sh [RUNS] [win64|win32]   (after a build into build/)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-21}
arch=${2:-win64}
bits=${arch#win}
tests=build/winetests$bits
zpath() { echo "Z:$(readlink -f "$1")" | tr / '\\'; }
WINEDEBUG=-all exec tests/wine/run-wine "$arch" "build/wineprefix-bench/$arch" "$tests/startup_bench.exe" \
    "$(zpath "${KINDLING_EXE:-dist/$arch/kindling.exe}")" "$(zpath "$tests/startup_floor.exe")" "$(zpath "$tests/fakejvm/jvm.dll")" "$runs"
