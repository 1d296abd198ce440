#!/bin/sh
# Prints the single-instance hand-off figures: request to answer and the
# later start's process time, against a 100 ms poll. A report, not a gate.
# Usage: bench/handoff.sh [ROUNDS]   (after scripts/test or a build of
# product64 and winetests64 in build/)
set -eu
cd "$(dirname "$0")/.."
exec env KINDLING_DIST="$(pwd)/dist/win64" tests/wine/run-wine win64 build/wineprefix/win64 \
    build/winetests64/handoff_bench.exe "${1:-50}"
