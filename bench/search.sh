#!/bin/sh
# Prints how long the runtime search takes with 0, 10, 100 and 1,000 registered
# runtimes, under Wine with the real registry and file system. A report, not
# a gate. Needs the Wine test build (cmake --build build --target winetests64).
# Usage: bench/search.sh [BUILD_DIR] [COUNT...]
cd "$(dirname "$0")/.." || exit 2
build=${1:-build}
[ $# -gt 0 ] && shift
for bits in 64 32; do
    exe="$build/winetests$bits/search_benchmark.exe"
    if [ ! -f "$exe" ]; then
        echo "== win$bits: $exe missing"
        continue
    fi
    if ! tests/wine/run-wine --can-run "win$bits"; then
        echo "== win$bits: cannot run here"
        continue
    fi
    echo "== win$bits"
    # A prefix of its own: the benchmark fills the registry.
    tests/wine/run-wine "win$bits" "$build/wineprefix/bench$bits" "$exe" "$@"
done
exit 0
