#!/bin/sh
# Runs a benchmark with its server behind the test proxy, each way delayed:
#   bench/latency.sh ONE_WAY_MS BENCH DB_PATH [arguments...]
# BENCH is a program of build/bench/<name>/<name> (or a path); DB_PATH is the
# database path on the local server, reached as 127.0.0.1/<proxy port>:DB_PATH.
# A round trip takes twice ONE_WAY_MS.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${HARLOCK_BUILD_DIR:-$here/build}
delay=$1
bench=$2
path=$3
shift 3
case $bench in
*/*) ;;
*) bench=$build/bench/$bench/$bench ;;
esac
fifo=$(mktemp -u)
mkfifo "$fifo"
out=$(mktemp)
trap 'exec 3>&-; rm -f "$fifo" "$out"' EXIT
"$build/tests/tcpproxy" --delay "$delay" <"$fifo" >"$out" &
exec 3>"$fifo"
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^port //p' "$out")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the proxy did not start" >&2; exit 1; }
echo "through the proxy on port $port, $delay ms each way"
"$bench" "127.0.0.1/$port:$path" "$@"
