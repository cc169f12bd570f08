#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs it. Undefined behaviour stops the test that meets
# it (-fno-sanitize-recover), so any report fails the run; leaks are
# reported at each test's exit, less those of scripts/lsan.supp.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# Full stacks for leaks, so that the suppressions match on Qt frames only.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
bash "$here/scripts/test.sh" build-asan \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
