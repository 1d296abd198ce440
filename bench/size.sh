#!/bin/sh
# Reports size and imported DLLs of the built launchers. A report, not a gate:
# always exits 0.
# Usage: bench/size.sh [DIST_DIR]   (default: dist)
# OBJDUMP32 / OBJDUMP64 override the objdump used for each build.

dist=${1:-dist}
objdump32=${OBJDUMP32:-i686-w64-mingw32-objdump}
objdump64=${OBJDUMP64:-x86_64-w64-mingw32-objdump}
target32_kib=96

report() {
    name=$1 exe=$2 objdump=$3 target_kib=$4
    echo "== $name: $exe"
    if [ ! -f "$exe" ]; then
        echo "   missing"
        return
    fi
    bytes=$(wc -c < "$exe" | tr -d ' ')
    kib=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }')
    echo "   size:   $bytes bytes ($kib KiB)"
    if [ -n "$target_kib" ]; then
        limit=$((target_kib * 1024))
        if [ "$bytes" -le "$limit" ]; then
            verdict="within target"
        else
            verdict="OVER target by $((bytes - limit)) bytes"
        fi
        echo "   target: $target_kib KiB ($limit bytes), $verdict"
    else
        echo "   target: none"
    fi
    if ! command -v "$objdump" >/dev/null 2>&1; then
        echo "   imports: ($objdump not found)"
        return
    fi
    dlls=$("$objdump" -p "$exe" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
    if [ -z "$dlls" ]; then
        echo "   imports: (none found)"
    else
        echo "   imports:"
        printf '%s\n' "$dlls" | sed 's/^/     /'
    fi
}

report win32 "$dist/win32/kindling.exe" "$objdump32" "$target32_kib"
report win32-console "$dist/win32/kindlingc.exe" "$objdump32" "$target32_kib"
report win64 "$dist/win64/kindling.exe" "$objdump64" ""
report win64-console "$dist/win64/kindlingc.exe" "$objdump64" ""
# The branding tool beside them: a console program, no size target.
report win32-pack "$dist/win32/kindling-pack.exe" "$objdump32" ""
report win64-pack "$dist/win64/kindling-pack.exe" "$objdump64" ""

# The Linux build: its size and the shared libraries it needs.
exe="$dist/linux/kindling"
echo "== linux: $exe"
if [ -f "$exe" ]; then
    bytes=$(wc -c < "$exe" | tr -d ' ')
    echo "   size:   $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }') KiB)"
    echo "   needs:"
    readelf -d "$exe" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/     \1/p'
else
    echo "   missing"
fi
exe="$dist/linux/kindling-pack"
if [ -f "$exe" ]; then
    bytes=$(wc -c < "$exe" | tr -d ' ')
    echo "== linux-pack: $exe"
    echo "   size:   $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }') KiB)"
    echo "   needs:"
    readelf -d "$exe" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/     \1/p'
fi
exit 0
