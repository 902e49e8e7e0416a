#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzz target with libFuzzer (built with clang in build-fuzz/) and
# adds the inputs that reach new code to its corpus, tests/fuzz/corpus/TARGET/.
#   bash scripts/fuzz.sh TARGET [SECONDS]
# TARGET: register, amounts, categories, dates or reports. SECONDS: 300.
# The committed corpus stays small: the seeds and every input that ever
# found a fault. An input that makes the target fail is written to
# build-fuzz/findings/; once the fault is fixed, commit it to the corpus
# under a name that says what it found ("git clean tests/fuzz/corpus" drops
# the rest of what a run added).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz.sh TARGET [SECONDS]}"
seconds="${2:-300}"
corpus="$here/tests/fuzz/corpus/$target"
[ -d "$corpus" ] || { echo "no such fuzz target: $target" >&2; exit 2; }
"$here/scripts/ensure-deps.sh"
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-14 -DLEDGERBOX_FUZZ=ON >/dev/null
cmake --build "$build" --target "fuzz_$target" --parallel "${LEDGERBOX_JOBS:-$(nproc)}"
mkdir -p "$build/findings" "$build/work-$target"
# New coverage goes to a work folder first; a merge then adds to the
# committed corpus only the inputs that bring something new, kept small.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
status=0
"$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
    "$build/work-$target" "$corpus" || status=$?
"$build/tests/fuzz/fuzz_$target" -merge=1 -max_len=4096 "$corpus" "$build/work-$target" >/dev/null 2>&1 || true
echo "corpus of $target: $(ls "$corpus" | wc -l) inputs"
exit $status
