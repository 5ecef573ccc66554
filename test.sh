#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@")

# The project-file readers once more under AddressSanitizer, over damaged files.
ASAN_TESTS="velmora_document_project_file_test velmora_document_param_archive_test"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_ASAN=ON >/dev/null
cmake --build build-asan -j"$(nproc)" --target $ASAN_TESTS
for t in $ASAN_TESTS; do
  QT_QPA_PLATFORM=offscreen VELMORA_TEST_DATA="$PWD/velmora/document" "build-asan/velmora/document/$t" --gtest_brief=1
done
