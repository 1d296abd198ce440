#!/bin/sh
# Fast Start's effect on start-up, for every JDK under /usr/lib/jvm: a sample
# that loads a realistic spread of classes (bench/fast_start/Sample.java) run
# interleaved as `java -cp`, through dist/linux/kindling without Fast Start,
# the launcher's start that makes the cache (its cache removed before each),
# and its later starts. Prints the median CPU (user + system, children
# waited for included) and wall time of each and their ratio to java's
# (python3 measures). The making start leaves the archive to a job in the
# background: "job" is how long after that start's end the job held the
# make-lock (wall only; it runs java -Xshare:dump, which the later starts
# wait for here); "java+cache" is java given that archive. A report, not a gate.
# Usage: bench/fast_start.sh [RUNS]   (after the Linux build)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-15}
exe=$PWD/dist/linux/kindling
[ -x "$exe" ] || { echo "build dist/linux/kindling first" >&2; exit 1; }
folder=$PWD/build/bench-fast
rm -rf "$folder"
mkdir -p "$folder/classes" "$folder/cache"
javac=$(ls /usr/lib/jvm/*/bin/javac | head -n 1)
"$javac" --release 11 -d "$folder/classes" bench/fast_start/Sample.java 2>/dev/null
"$(dirname "$javac")/jar" --create --file "$folder/sample.jar" -C "$folder/classes" .
cp "$exe" "$folder/sample"
export XDG_CACHE_HOME="$folder/cache"

# One run: appends "<kind> <wall> <cpu>" (seconds) to the samples. wait4's
# usage counts the processes the child waited for, as Java 25's child java.
measure() {
    kind=$1
    shift
    python3 -c '
import os, sys, time
start = time.monotonic()
pid = os.fork()
if pid == 0:
    out = os.open("/dev/null", os.O_WRONLY)
    os.dup2(out, 1)
    os.execv(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
wall = time.monotonic() - start
if status:
    sys.exit("failed: " + " ".join(sys.argv[2:]))
print(sys.argv[1], "%.4f" % wall, "%.4f" % (usage.ru_utime + usage.ru_stime))
' "$kind" "$@" >> "$folder/samples"
}

ini() {
    printf '[Java Runtime Environment]\nMain Class=Sample\nJRE Path=%s\nVirtual Machine Parameters=-Djava.awt.headless=true\n[Application]\nFast Start=%s\n[Class Path]\nClass Path=sample.jar\n' "$1" "$2" > "$folder/sample.ini"
}

printf '%-28s %-10s %8s %8s %9s %9s\n' runtime start cpu_s wall_s cpu/java wall/java
for home in $(bench/jdk_homes.sh); do
    : > "$folder/samples"
    i=0
    while [ "$i" -lt "$runs" ]; do
        (cd "$folder" && measure java "$home/bin/java" -Djava.awt.headless=true -cp sample.jar Sample)
        ini "$home" no
        (cd "$folder" && measure off "$folder/sample")
        ini "$home" yes
        rm -rf "$folder/cache/kindling"
        (cd "$folder" && measure making "$folder/sample")
        (cd "$folder" && measure job /usr/bin/flock "$(ls "$folder"/cache/kindling/*/*.lock)" true)
        (cd "$folder" && measure later "$folder/sample")
        # java itself given the same archive: what the archive can give at most.
        (cd "$folder" && measure java+cache "$home/bin/java" -Xlog:cds*=off \
            -XX:SharedArchiveFile="$(ls "$folder"/cache/kindling/*/*.jsa)" -Djava.awt.headless=true -cp sample.jar Sample)
        i=$((i + 1))
    done
    name=$(basename "$home")
    for kind in java off making job later java+cache; do
        wall=$(awk -v k="$kind" '$1 == k { print $2 }' "$folder/samples" | sort -n |
            awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
        cpu=$(awk -v k="$kind" '$1 == k { print $3 }' "$folder/samples" | sort -n |
            awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
        [ "$kind" = java ] && { java_wall=$wall; java_cpu=$cpu; }
        awk -v n="$name" -v k="$kind" -v c="$cpu" -v w="$wall" -v jc="$java_cpu" -v jw="$java_wall" \
            'BEGIN { if (k == "job") printf "%-28s %-10s %8s %8.4f %9s %8.2fx\n", n, k, "-", w, "-", w / jw
                     else printf "%-28s %-10s %8.4f %8.4f %8.2fx %8.2fx\n", n, k, c, w, c / jc, w / jw }'
    done
done
echo "(medians of $runs interleaved runs; making: the start that notes the classes, job: the archive made"
echo " after it in the background, later: the starts that use it, java+cache: java given that archive)"
