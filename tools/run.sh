#!/usr/bin/env bash
# Sets up, builds and starts Harlock.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Harlock found no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session, over \`ssh -X\`, or for a look without a screen with \`xvfb-run -a tools/run.sh\`." >&2
  exit 2
fi
"$root/tools/setup.sh"
"$root/tools/build.sh" --target Harlock
exec "${HARLOCK_BUILD_DIR:-$root/build}/app/Harlock" "$@"
