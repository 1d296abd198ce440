# Sourced by the samples' build scripts: $jdk, the JDK they compile with
# (Debian's 17, else the one javac on the PATH belongs to), and $root.
root="$(cd "$(dirname "$0")/../.." && pwd)"
jdk=/usr/lib/jvm/java-17-openjdk-amd64
[ -x "$jdk/bin/javac" ] || jdk="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
