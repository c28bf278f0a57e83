#!/usr/bin/env bash
# Sets up, builds and starts Harlock.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Harlock found no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session, over \`ssh -X\`, or for a look without a screen with \`xvfb-run -a tools/run.sh\`." >&2
  exit 2
fi
"$root/tools/setup.sh"
# Without the tests' packages the tree is configured without tests and benchmarks; a tree
# that tools/test.sh configured keeps them.
build=${HARLOCK_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHARLOCK_BUILD_TESTS=OFF -DHARLOCK_BUILD_BENCH=OFF
fi
"$root/tools/build.sh" --target Harlock
exec "$build/app/Harlock" "$@"
