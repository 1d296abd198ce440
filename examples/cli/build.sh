#!/bin/sh
# Lays out the command-line sample in a folder: the launcher renamed count,
# count.ini beside it, and lib/count.jar built here by javac.
# Usage: examples/cli/build.sh <folder>   (after dist/linux/kindling is built)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$1"
jdk=/usr/lib/jvm/java-17-openjdk-amd64
[ -x "$jdk/bin/javac" ] || jdk="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
rm -rf "$out"
mkdir -p "$out/classes" "$out/lib"
"$jdk/bin/javac" --release 17 -d "$out/classes" "$here/src/cli/Count.java"
"$jdk/bin/jar" --create --file "$out/lib/count.jar" -C "$out/classes" .
rm -rf "$out/classes"
cp "$root/dist/linux/kindling" "$out/count"
cp "$here/count.ini" "$out/count.ini"
