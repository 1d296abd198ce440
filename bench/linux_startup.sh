#!/bin/sh
# The sample application through dist/linux/kindling against `java -cp ...`
# with the same options and the same runtime, for every JDK under
# /usr/lib/jvm: median wall time of 30 interleaved runs each, their ratio,
# and the peak resident set of each. A report, not a gate.
# Usage: bench/linux_startup.sh [RUNS]   (after scripts/setup or scripts/test)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-30}
bench=build/startup_linux
[ -x "$bench" ] || cmake --build build --target startup_linux >/dev/null
folder=build/bench-hello
examples/hello/build.sh "$folder" >/dev/null
# The launcher's -Xmx10%p, resolved as it resolves it.
total_kb=$(( $(getconf _PHYS_PAGES) * $(getconf PAGE_SIZE) / 1024 ))
xmx=$(awk -v t="$total_kb" 'BEGIN { printf "%d", t * 0.1 }')
for home in $(bench/jdk_homes.sh); do
    # Without Fast Start: the launcher against java, neither with a cache of its own.
    sed -e "s|^Minimum Version=.*|JRE Path=$home|" -e "/^Fast Start=/d" examples/hello/hello.ini > "$folder/hello.ini"
    echo "== $home"
    "$bench" "$runs" "$folder" -- "$PWD/$folder/hello" bench \
        -- "$home/bin/java" "-Xmx${xmx}K" -Xss1m -cp hello.jar hello.Hello bench
done
