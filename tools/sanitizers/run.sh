#!/usr/bin/env bash
# Builds the tree with a sanitizer and runs the tests the way tools/test.sh does.
#   tools/sanitizers/run.sh asan [ctest arguments]   AddressSanitizer + UBSan, into build-asan/
#   tools/sanitizers/run.sh tsan [ctest arguments]   ThreadSanitizer, into build-tsan/
# With --running-server after the kind, the tests run against the server the caller's
# ISC_USER, ISC_PASSWORD and HARLOCK_TEST_FB_HOST name, which is never started, stopped or
# restarted; only HARLOCK_BUILD_TARGETS are built when set (HARLOCK_JOBS jobs).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
kind=${1:-}
shift || true
running=""
if [ "${1:-}" = --running-server ]; then
  running=1
  shift
fi
case "$kind" in
asan) flags="-fsanitize=address,undefined -fno-omit-frame-pointer" ;;
tsan) flags="-fsanitize=thread -fno-omit-frame-pointer" ;;
*)
  echo "usage: $0 asan|tsan [--running-server] [ctest arguments]" >&2
  exit 2
  ;;
esac
build=$root/build-$kind
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# Instrumented builds at -O1 bring warnings of their own: they warn, never fail.
export HARLOCK_WERROR=OFF
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARLOCK_SPLIT_DWARF=OFF -DCMAKE_CXX_FLAGS="$flags -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi

if [ "$kind" = asan ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  # Qt's own locks made visible to ThreadSanitizer (see QtTsanShim.cpp).
  shim=$build/libqttsanshim.so
  if [ ! -f "$shim" ] || [ "$here/QtTsanShim.cpp" -nt "$shim" ]; then
    printf 'Qt_6 { global: _ZN15QRecursiveMutex*; _ZN14QWaitCondition*; _ZN10QSemaphore*; _ZN7QThread4wait*; _ZN16QCoreApplication9postEvent*; _ZN11QMetaObject16invokeMethodImpl*; _ZN11QMetaObject8activate*; _ZN7QObject5event*; _ZN16QCoreApplication5event*; local: *; };\n' \
      >"$build/qttsanshim.map"
    g++ -std=c++20 -shared -fPIC -O1 -DQT_NO_VERSION_TAGGING $(pkg-config --cflags Qt6Core) \
      "$here/QtTsanShim.cpp" -o "$shim" -Wl,--version-script="$build/qttsanshim.map" -ldl
  fi
  export LD_PRELOAD=$shim${LD_PRELOAD:+:$LD_PRELOAD}
  # ignore_noninstrumented_modules: the allocations, frees and copies that Qt makes
  # itself (its event queue, its thread pool's queue, the raster engine's parallel
  # fills) are checked no more than Qt's other accesses, which ThreadSanitizer never
  # sees; their locks are Qt's futexes. Locking calls from those modules still count,
  # and every access of our own code stays checked.
  # HARLOCK_TSAN_EXTRA adds options to these (detect_deadlocks=0 for the embedded engine).
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$here/tsan.supp}${HARLOCK_TSAN_EXTRA:+:$HARLOCK_TSAN_EXTRA}
fi
if [ -n "$running" ]; then
  if [ -z "${HARLOCK_TEST_FB_HOST:-}" ] || [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
    echo "$0: --running-server needs ISC_USER, ISC_PASSWORD and HARLOCK_TEST_FB_HOST" >&2
    exit 2
  fi
  targets=()
  for t in ${HARLOCK_BUILD_TARGETS:-}; do targets+=("$t"); done
  # The preloaded shim stays out of the build's own processes.
  LD_PRELOAD= ninja -C "$build" -j "${HARLOCK_JOBS:-$(nproc)}" "${targets[@]}"
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  if [ -z "${HARLOCK_TEST_FB_SCRATCH:-}" ]; then
    HARLOCK_TEST_FB_SCRATCH=$(mktemp -d /tmp/harlock-san.XXXXXX)
    chmod 0777 "$HARLOCK_TEST_FB_SCRATCH"
    export HARLOCK_TEST_FB_SCRATCH
  fi
  cd "$build"
  exec ctest --output-on-failure --timeout 900 "$@"
fi
HARLOCK_BUILD_DIR=$build exec "$root/tools/test.sh" --timeout 900 "$@"
