#!/usr/bin/env bash
# Sets up, builds and runs every test against a live Firebird 3 server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HARLOCK_BUILD_DIR:-$root/build}
"$root/tools/setup.sh" packages.txt packages-test.txt
# A tree that tools/run.sh configured without tests gets them now.
if [ -f "$build/CMakeCache.txt" ] && grep -qE '^HARLOCK_BUILD_(TESTS|BENCH):BOOL=OFF' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DHARLOCK_BUILD_TESTS=ON -DHARLOCK_BUILD_BENCH=ON
fi
# Include direction and circles (under a second).
python3 "$root/tools/check-includes.py"
# Bare kind numbers may only fall (tools/numbers-baseline.txt).
python3 "$root/tools/check-numbers.py"
"$root/tools/build.sh"

state=$("$root/tools/fbserver.sh" start)
# A server that ran before may have unloaded and reloaded ICU already (see the keeper below):
# the run gets a fresh one.
if [ "$state" = running ]; then
  "$root/tools/fbserver.sh" stop
  "$root/tools/fbserver.sh" start >/dev/null
fi
scratch=$(mktemp -d /tmp/harlock-tests.XXXXXX)
chmod 0777 "$scratch"
keeper=""
cleanup() {
  if [ -n "$keeper" ]; then exec 9>&-; kill "$keeper" 2>/dev/null || true; fi
  "$root/tools/sshd.sh" stop "$scratch/sshd" || true
  rm -rf "$scratch"
  if [ "$state" = started ]; then "$root/tools/fbserver.sh" stop || true; fi
}
trap cleanup EXIT

# The SYSDBA login of the installed server.
pwfile=/etc/firebird/3.0/SYSDBA.password
if [ -r "$pwfile" ]; then
  ISC_USER=$(sed -n 's/^ISC_USER=//p' "$pwfile" | tr -d '"')
  ISC_PASSWORD=$(sed -n 's/^ISC_PASSWORD=//p' "$pwfile" | tr -d '"')
else
  ISC_USER=$(sudo sed -n 's/^ISC_USER=//p' "$pwfile" | tr -d '"')
  ISC_PASSWORD=$(sudo sed -n 's/^ISC_PASSWORD=//p' "$pwfile" | tr -d '"')
fi
export ISC_USER ISC_PASSWORD
export HARLOCK_TEST_FB_HOST=localhost
export HARLOCK_TEST_FB_SCRATCH=$scratch
export QT_QPA_PLATFORM=offscreen
export HARLOCK_REGISTRY_FILE=$scratch/registry.sqlite
mkdir -m 0700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime

# Firebird 3.0 unloads its engine, ICU with it, once no attachment is left for a minute or
# so; the ICU collator cache then keeps entries of the unloaded library, and the next ICU
# collation crashes the server. One attachment held for the whole run keeps the engine in.
keeper_db="localhost:$scratch/keeper.fdb"
if echo "create database '$keeper_db';" | isql-fb -q >/dev/null 2>&1; then
  mkfifo "$scratch/keeper.in"
  isql-fb -q "$keeper_db" <"$scratch/keeper.in" >/dev/null 2>&1 &
  keeper=$!
  exec 9>"$scratch/keeper.in"
fi

# A private sshd for the tunnel tests.
if [ -x /usr/sbin/sshd ]; then
  "$root/tools/sshd.sh" start "$scratch/sshd"
  . "$scratch/sshd/env"
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@" 9>&-
