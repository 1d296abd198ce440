#!/bin/sh
# Lays out the modular sample in a folder: the launcher renamed greet,
# greet.ini beside it, and its two modules as jars in mods/, built here.
# Usage: examples/modular/build.sh <folder>   (after dist/linux/kindling is built)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
. "$here/../jdk.sh"
rm -rf "$out"
mkdir -p "$out/classes" "$out/mods"
"$jdk/bin/javac" --release 17 -d "$out/classes" --module-source-path "$here/src" \
    -m com.example.app,com.example.greeter
"$jdk/bin/jar" --create --file "$out/mods/com.example.greeter.jar" -C "$out/classes/com.example.greeter" .
# The application's jar names its main class: Main Module needs nothing more.
"$jdk/bin/jar" --create --file "$out/mods/com.example.app.jar" --main-class com.example.app.Main \
    -C "$out/classes/com.example.app" .
rm -rf "$out/classes"
cp "$root/dist/linux/kindling" "$out/greet"
cp "$here/greet.ini" "$out/greet.ini"
