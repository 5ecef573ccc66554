#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60),
# starting from the project files the document tests write.
#   fuzz/run.sh [SECONDS]
# FUZZ_BUILD_DIR picks the build folder (default build-fuzz), FUZZ_JOBS the build jobs.
# Findings land in <build>/fuzz-artifacts; the run ends non-zero when any target found one.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-$(nproc)}
command -v clang++ >/dev/null || { echo "run.sh: clang++ is needed (apt-get install clang)" >&2; exit 2; }

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON >/dev/null
fi
cmake --build "$BUILD" -j"$JOBS" --target fuzz_all

CORPUS="$PWD/$BUILD/fuzz-corpus"
ARTIFACTS="$PWD/$BUILD/fuzz-artifacts"
mkdir -p "$CORPUS" "$ARTIFACTS"
# the project files of the document tests are the project-file target's first seeds
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen VELMORA_SEED_DIR="$CORPUS/fuzz_project_file" \
   ctest -R '^ProjectFileTest\.' -j"$JOBS" >/dev/null) || echo "run.sh: some seed-writing tests failed" >&2

status=0
for target in "$BUILD"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$CORPUS/$name"
  # seeds that come with the tree (the decoder targets share theirs)
  seeds="fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=fuzz/seeds/fuzz_bus_decoders
  cp -n "$seeds"/* "$CORPUS/$name"/ 2>/dev/null || true
  echo "== $name: ${SECONDS_EACH}s, corpus $CORPUS/$name"
  if ! "$target" "$CORPUS/$name" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
         -artifact_prefix="$ARTIFACTS/$name-" 2>"$ARTIFACTS/$name.log"; then
    echo "!! $name found a fault: see $ARTIFACTS/$name.log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$ARTIFACTS/$name.log" || true
done
exit $status
