#!/usr/bin/env bash
# Sets up, builds and starts Harlock.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" --target Harlock
exec "${HARLOCK_BUILD_DIR:-$root/build}/app/Harlock" "$@"
