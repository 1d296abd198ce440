#!/bin/sh
# Lays out the command-line sample in a folder: the launcher renamed count,
# count.ini beside it, and lib/count.jar built here by javac.
# Usage: examples/cli/build.sh <folder>   (after dist/linux/kindling is built)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
. "$here/../jdk.sh"
rm -rf "$out"
mkdir -p "$out/classes" "$out/lib"
"$jdk/bin/javac" --release 17 -d "$out/classes" "$here/src/cli/Count.java"
"$jdk/bin/jar" --create --file "$out/lib/count.jar" -C "$out/classes" .
rm -rf "$out/classes"
cp "$root/dist/linux/kindling" "$out/count"
cp "$here/count.ini" "$out/count.ini"
