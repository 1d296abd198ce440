#!/bin/sh
# Lays out the sample application in a folder: the launcher renamed hello,
# hello.ini beside it, and hello.jar built here by javac.
# Usage: examples/hello/build.sh <folder>   (after dist/linux/kindling is built)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
. "$here/../jdk.sh"
rm -rf "$out"
mkdir -p "$out/classes"
"$jdk/bin/javac" --release 17 -d "$out/classes" "$here/src/hello/Hello.java"
"$jdk/bin/jar" --create --file "$out/hello.jar" -C "$out/classes" .
rm -rf "$out/classes"
cp "$root/dist/linux/kindling" "$out/hello"
cp "$here/hello.ini" "$out/hello.ini"
