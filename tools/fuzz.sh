#!/usr/bin/env bash
# Builds one libFuzzer harness of tests/fuzz under ASan/UBSan with clang and runs it.
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   tools/fuzz.sh list
# The build lives in build-fuzz/ (HARLOCK_FUZZ_BUILD_DIR); the growing corpus of a
# target in build-fuzz/fuzz/corpus/TARGET, seeded from tests/data/; every input that
# crashes, hangs or trips a sanitizer is kept in build-fuzz/fuzz/findings/TARGET/.
# Turn each finding into a case of the reader's regression test table, and keep the
# input in tests/data/fuzz/TARGET/regressions/: the ordinary test build replays every
# stored input of a target (replay_TARGET, CTest's FuzzReplay.TARGET), with a bound on
# each input's time, on the size of any one allocation and on what it holds at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HARLOCK_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets="script grammar plan psql tokenizers rewriter qbscanner sqlformat qbparse regimport ini xml
compressed_script blobfile charsets filter passwordmask datetime displayformat rtf xml_tree messagefile
servicelines fastinsert debugloader textmacros qblayout pluginfile export_readers import_convert
export_template import_template import_csv_preview csv import_config dbf smt_template report_document
report_expression xls xls_map ddg ddg_project vdbd_stream rtp_template zip_package xlsx_map xlsx ods odt docx html
xml_packet xml_xpath mdb"

if [ "${1:-}" = list ]; then
  echo $targets
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...] | $0 list" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case " $(echo $targets) " in
*" $target "*) ;;
*)
  echo "unknown target '$target'; one of: $(echo $targets)" >&2
  exit 2
  ;;
esac

cc=${HARLOCK_FUZZ_CC:-clang-14}
cxx=${HARLOCK_FUZZ_CXX:-clang++-14}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
if [ ! -f "$build/build.ninja" ]; then
  CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link" \
    -DCMAKE_CXX_FLAGS="$flags -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DHARLOCK_BUILD_BENCH=OFF -DHARLOCK_WERROR=OFF
fi
cmake --build "$build" --parallel "${HARLOCK_JOBS:-4}" --target "fuzz_$target"

corpus=$build/fuzz/corpus/$target
findings=$build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
# Seeds: the target's own inputs and the fixtures of the readers it covers.
seed() { for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus/" || true; done; }
seed "$root"/tests/data/fuzz/"$target"/* "$root"/tests/data/fuzz/"$target"/regressions/*
case "$target" in
script | psql | tokenizers | rewriter | grammar | plan | sqlformat | fastinsert | debugloader)
  seed "$root"/tests/data/sqlparse/script/* "$root"/tests/data/sqlparse/*.sql ;;
qbscanner | qbparse)
  seed "$root"/tests/data/sqlparse/script/* "$root"/tests/data/sqlparse/*.sql \
    "$root"/tests/data/fuzz/qbscanner/* "$root"/tests/data/fuzz/qbparse/* \
    "$root"/tests/data/fuzz/qbparse/regressions/* ;;
ini | qblayout) seed "$root"/tests/data/foundation/*.ini "$root"/tests/data/ddl/*.ini ;;
regimport) seed "$root"/foundation/util/*.reg ;;
export_readers) seed "$root"/tests/data/exportkit/*.ini ;;
export_template) seed "$root"/tests/data/dataio/*.exp ;;
import_template) seed "$root"/tests/data/dataio/*.imt ;;
csv | import_config | dbf | import_csv_preview) seed "$root"/tests/data/importkit/* "$root"/tests/data/importkit/*/* ;;
ddg) seed "$root"/tests/data/designer/*.ddg ;;
messagefile) seed /usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:detect_stack_use_after_return=1:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
before=$(ls "$findings" | wc -l)
set +e
# Statements and scripts are mutated in pieces of up to 4 KB (the seeds are longer).
length=-max_len=65536
case "$target" in
script | psql | tokenizers | rewriter | grammar | plan | qbscanner | qbparse | sqlformat | fastinsert | debugloader)
  length=-max_len=4096 ;;
esac
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -malloc_limit_mb=1024 "$length" -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus"
status=$?
set -e
after=$(ls "$findings" | wc -l)
echo "fuzz_$target: exit $status, $((after - before)) new finding(s) in $findings"
exit $status
