#!/bin/sh
# Builds the fuzz targets of the file readers with clang into ./build-fuzz and runs each
# for a fixed time (20 s, or the seconds given), starting from its seeds in fuzz/corpus.
# A crash, a sanitizer's report or a round-trip difference fails the run; the input that
# caused it is left in build-fuzz/findings.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-20}"
if [ ! -f build-fuzz/build.ninja ]; then
  launcher=""
  [ "${QUORVANE_CCACHE:-0}" = 1 ] && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  cmake -S . -B build-fuzz -G Ninja -DQUORVANE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" $launcher
fi
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
cmake --build build-fuzz
mkdir -p build-fuzz/findings
# The address checker clears the records of a large buffer in place instead of mapping
# them anew: many times faster on a virtual machine, and it checks the same.
export ASAN_OPTIONS="${ASAN_OPTIONS:-clear_shadow_mmap_threshold=1073741824}"
for target in fuzz_history_csv fuzz_url_list fuzz_preferences fuzz_update_page fuzz_text_decoding; do
  # New inputs go to a folder of the build; the seeds in the repository stay as they are.
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target: $seconds s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
echo "== every fuzz target ran $seconds s without a finding"
