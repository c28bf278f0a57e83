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
# HARLOCK_CLANG_CHECK=1: the fuzz harnesses compile with clang as well as GCC (skipped where
# clang is missing). Off by default: from a cold compiler cache it adds about 11 minutes and
# 1.3 GB to a run.
if [ "${HARLOCK_CLANG_CHECK:-0}" = 1 ]; then
  "$root/tools/clang-harnesses.sh"
fi

# Runs side by side (two clones) share the one server: a run holds this lock shared while it
# runs; only a run that finds no other may restart or stop the server.
exec 8>/tmp/harlock-test-server.lock
alone=no
if flock -xn 8; then alone=yes; fi
state=$("$root/tools/fbserver.sh" start 8>&-)
# A server that ran before may have unloaded and reloaded ICU already (see the keeper below):
# the run gets a fresh one, unless another run uses it.
if [ "$state" = running ] && [ "$alone" = yes ]; then
  "$root/tools/fbserver.sh" stop 8>&-
  "$root/tools/fbserver.sh" start >/dev/null 8>&-
fi
flock -s 8
scratch=$(mktemp -d /tmp/harlock-tests.XXXXXX)
chmod 0777 "$scratch"
# The run's own temporary folder: what the tests and the programs they start put there goes
# with the run, and nothing of another run or program is seen. A short path of its own: the
# runtime folders of the test homes in it hold sockets, whose paths have a length limit.
tmp=$(mktemp -d /tmp/harlock-tmp.XXXXXX)
chmod 1777 "$tmp"
export TMPDIR=$tmp
touch "$scratch/started"
keeper=""
cleanup() {
  if [ -n "$keeper" ]; then exec 9>&-; kill "$keeper" 2>/dev/null || true; fi
  "$root/tools/sshd.sh" stop "$scratch/sshd" || true
  rm -rf "$scratch" "$tmp"
  # The last run out stops a server it started.
  if [ "$state" = started ] && flock -xn 8; then "$root/tools/fbserver.sh" stop 8>&- || true; fi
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
  isql-fb -q "$keeper_db" <"$scratch/keeper.in" >/dev/null 2>&1 8>&- &
  keeper=$!
  exec 9>"$scratch/keeper.in"
fi

# A private sshd for the tunnel tests.
if [ -x /usr/sbin/sshd ]; then
  "$root/tools/sshd.sh" start "$scratch/sshd" 8>&-
  . "$scratch/sshd/env"
fi

cd "$build"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" 8>&- 9>&- || status=$?

# Nothing of the run may stay behind: not in its temporary folder, nor in the system's under
# the names the program and the tests use.
left=$(cd "$tmp" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | sort | head -50)
stray=$(find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" -newer "$scratch/started" \
          \( -iname 'harlock*' -o -iname 'tolv*' -o -name 'test_*' -o -name 'mms-*' -o -name 'diagram-*' \
             -o -name 'extract-*' -o -name 'zsq*' \) ! -name 'harlock-tests.*' ! -name 'harlock-tmp.*' ! -name 'harlock-test-server.lock' 2>/dev/null | sort | head -50)
if [ -n "$left$stray" ]; then
  echo "The test run left files behind:" >&2
  [ -n "$left" ] && printf '  %s/%s\n' "$tmp" $left >&2
  [ -n "$stray" ] && printf '  %s\n' $stray >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
