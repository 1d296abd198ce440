#!/bin/sh
# Start-up time to JNI_CreateJavaVM under Wine, without a splash, for any
# launchers given (for instance an earlier build, the first is the base of
# the ratios) and then the built one:
#   bench/startup_compare.sh [RUNS [LABEL=path/to/kindling.exe ...]]
# Needs the x86_64 Wine test build (build/winetests64). A report, not a gate.
set -eu
cd "$(dirname "$0")/.."
runs=${1:-25}
[ $# -gt 0 ] && shift
build=build/winetests64
[ -f "$build/startup_compare.exe" ] || { echo "build the winetests64 target first" >&2; exit 2; }
winpath() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }
set -- "$@" "now=$(winpath dist/win64/kindling.exe)"
args=''
for launcher in "$@"; do
    label=${launcher%%=*} exe=${launcher#*=}
    case $exe in Z:*) ;; *) exe=$(winpath "$exe") ;; esac
    args="$args $label=$exe"
done
# On one CPU, as bench/startup.sh says why.
pin=''
command -v taskset >/dev/null 2>&1 && pin='taskset -c 0'
# shellcheck disable=SC2086
$pin tests/wine/run-wine win64 build/wineprefix/bench64 "$build/startup_compare.exe" "$runs" \
    "$(winpath "$build/fakejvm/jvm.dll")" $args
