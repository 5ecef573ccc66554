#!/usr/bin/env bash
# Installs what is missing, builds everything, then runs every test through CTest, a case a
# process in the environment's locale, and beside it every test program whole under de_DE.UTF-8
# (a decimal comma) and the project-file readers under AddressSanitizer (built meanwhile). A test
# that hangs fails after 60 s (those that need longer name their own limit). With CI=true the
# build carries no debug information. The last lines give the time of each step.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD=${BUILD_DIR:-build}
JOBS=$(nproc)
# The CI build leaves out the speed measurements (bench/), which it does not run.
if [ "${CI:-}" = true ]; then TYPE=CI; BENCH=OFF; else TYPE=RelWithDebInfo; BENCH=ON; fi
# One ccache for every clone of the tree: paths below the source folder hash alike.
export CCACHE_BASEDIR="$PWD"
now() { date +%s; }

t0=$(now)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" -DVELMORA_BENCH="$BENCH" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
t1=$(now)

# The project-file readers over damaged files, under AddressSanitizer and
# UndefinedBehaviorSanitizer (a report fails the run). Only their programs are built:
# the document and archive code instrumented, the libraries below them reused.
ASAN_TESTS="velmora/document/velmora_document_files_asan_tests platform/sheet/platform_sheet_asan_tests plugins/uart/uartmod_decoder_asan_tests
    plugins/i2c/i2cmod_asan_tests plugins/ps2/ps2mod_asan_tests
    plugins/hdq/hdqmod_asan_tests plugins/onewire/onewiremod_asan_tests plugins/can/canmod_asan_tests
    plugins/lin/linmod_asan_tests plugins/modbus/modbusmod_asan_tests plugins/dmx512/dmxmod_asan_tests
    plugins/midi/midimod_asan_tests plugins/profibus/profibusmod_asan_tests plugins/knx/knxmod_asan_tests
    plugins/spi/spimod_asan_tests plugins/microwire/microwiremod_asan_tests
    plugins/ssi/ssimod_asan_tests plugins/i2s/i2smod_asan_tests
    plugins/lpt/lptmod_asan_tests plugins/manchester/manchester_asan_tests
    plugins/miller/millermod_asan_tests plugins/segmod/segmod_asan_tests
    platform/cvi/platform_cvi_asan_tests ostrana/communication/ostrana_communication_asan_tests
    ostrana/GestionTrace/ostrana_gestiontrace_asan_tests ostrana/Trace/ostrana_trace_asan_tests
    ostrana/Reseau/ostrana_reseau_asan_tests velmora/export/velmora_export_asan_tests"
# They build beside the test passes, at the lowest priority: the cases keep the cores they ask
# for, and the build takes what the cases leave idle (their waits for windows, timers and peers).
# (The build-graph checks among the cases read the manifest only, never the logs this build writes.)
# The longest of them (the UART decoder's rate tables) builds first, alone, and starts as soon as
# it is built (asan-build.status.<program>), so that it does not run last on a core of its own.
ASAN_FIRST="uartmod_decoder_asan_tests"
rm -f "$BUILD"/asan-build.status*
( : >"$BUILD/asan-build.log"
  for t in $ASAN_FIRST; do
    if nice -n 19 cmake --build "$BUILD" -j"$JOBS" --target "$t" >>"$BUILD/asan-build.log" 2>&1; then code=0; else code=$?; fi
    echo "$code $(now)" >"$BUILD/asan-build.status.$t"
  done
  if nice -n 19 cmake --build "$BUILD" -j"$JOBS" --target $(for t in $ASAN_TESTS; do basename "$t"; done) \
        >>"$BUILD/asan-build.log" 2>&1; then code=0; else code=$?; fi
  echo "$code $(now)" >"$BUILD/asan-build.status" ) &
asan_build=$!

# Every test program once more, whole (all its cases in one process, so that what one case
# leaves behind meets the next, as in a program that builds a second document or a second
# capture), under a German desktop locale (decimal comma): the test mains apply the
# environment's locale as QApplication does, and every number text must still use ".".
# In the same pool of jobs, once built, the sanitizer programs in the environment's own locale.
# The pool runs beside the CTest pass: both spend much of their time waiting. Each program writes
# a log of its own (whole-logs/<program>.log, asan-logs/<program>.log); a failing one's log is
# printed (testsupport/run_whole.py). A program that hangs fails after ten minutes.
printf '%s\n' $ASAN_TESTS >"$BUILD/asan_programs.txt"
# CTest lists the cases of each program first (it runs the programs to ask), once, before the pool
# asks CTest for them too: two listings at once would write the same case files.
(cd "$BUILD" && ctest --show-only >/dev/null)
( if QT_QPA_PLATFORM=offscreen python3 testsupport/run_whole.py --locale de_DE.UTF-8 \
        --sanitized "$BUILD/asan_programs.txt" "$BUILD/asan-logs" "$PWD/velmora/document" \
        --after "$BUILD/asan-build.status" "$BUILD" "$JOBS" "$BUILD/whole-logs" >"$BUILD/whole-de_DE.log" 2>&1
  then code=0; else code=$?; fi
  echo "$code $(now)" >"$BUILD/whole.status" ) &
whole=$!

# Every CTest case in a process of its own, in the environment's locale.
status=0
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 60 -j"$JOBS" "$@") | tee "$BUILD/ctest.log" || status=1
t2=$(now)
wait "$asan_build" "$whole" || true
read -r asan_status t2a <"$BUILD/asan-build.status" || { asan_status=1; t2a=$(now); }
read -r whole_status t3 <"$BUILD/whole.status" || { whole_status=1; t3=$(now); }
cat "$BUILD/whole-de_DE.log"
if [ "$asan_status" != 0 ]; then
  cat "$BUILD/asan-build.log"
  echo "FAILED: the sanitizer programs' build"
  status=1
fi
[ "$whole_status" = 0 ] || status=1
t4=$(now)

echo "build: $((t1 - t0)) s ($TYPE, $JOBS jobs)"
echo "tests: $((t2 - t1)) s"
echo "sanitizer programs' build, beside them: $((t2a - t1)) s"
echo "whole programs under de_DE.UTF-8 and sanitizer programs, beside them: $((t3 - t1)) s"
echo "tests, whole programs and sanitizer programs together: $((t4 - t1)) s"
grep -E '^[0-9]+% tests passed' "$BUILD/ctest.log" | tail -1 || true
grep -E ' programs passed' "$BUILD/whole-de_DE.log" || true
exit $status
