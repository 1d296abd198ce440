#!/bin/sh
# Prints each JDK home under /usr/lib/jvm once (its links resolved), those
# with a server VM the launcher can load: the runtimes the benchmarks compare.
seen=""
for java in /usr/lib/jvm/*/bin/java; do
    home=$(dirname "$(dirname "$(readlink -f "$java")")")
    case " $seen " in *" $home "*) continue ;; esac
    seen="$seen $home"
    [ -f "$home/lib/server/libjvm.so" ] && echo "$home"
done
exit 0
