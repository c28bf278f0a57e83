#!/usr/bin/env bash
# Configures (once) and builds the tree into build/ with Ninja.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HARLOCK_BUILD_DIR:-$root/build}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# Worktrees and CI clones share cache entries although their build folders differ.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# HARLOCK_WERROR=ON|OFF sets whether warnings fail the build (CI sets it on).
options=()
[ -n "${HARLOCK_WERROR:-}" ] && options+=(-DHARLOCK_WERROR="$HARLOCK_WERROR")
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
elif [ ${#options[@]} -gt 0 ] && ! grep -qix "HARLOCK_WERROR:BOOL=$HARLOCK_WERROR" "$build/CMakeCache.txt"; then
  cmake "$build" "${options[@]}"
fi
# HARLOCK_BUILD_TARGETS="a b" builds only those targets (e.g. one test executable).
targets=()
for t in ${HARLOCK_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${HARLOCK_JOBS:-$(nproc)}" "${targets[@]}" "$@"
