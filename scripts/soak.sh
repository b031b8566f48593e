#!/usr/bin/env bash
# The soak: the sanitizer build of the game played for MINUTES through its own input (menus,
# play, pause, restarts, respawns, wins and losses, settings applied, the test pad unplugged and
# plugged back), choosing at random from a fixed seed. It fails on a crash, anything on the game's
# standard error, a stuck screen, the clock growing where it should not, or resident memory
# growing by more than 5% after the second minute.
# Usage: scripts/soak.sh MINUTES [SEED]   (the build tree is build/test, or $SOAK_BUILD)
# Writes build/test/soak/: soak.log (what it did), samples.csv (memory every 10 s), last.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:?usage: scripts/soak.sh MINUTES [SEED]}
seed=${2:-1}
build=${SOAK_BUILD:-$root/build/test}

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    "$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DTHISTLEWICK_SANITIZE=ON
fi
if ! grep -q '^THISTLEWICK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "soak: $build is not a sanitizer build (THISTLEWICK_SANITIZE=ON)" >&2
    exit 2
fi
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target Thistlewick GameSoak GameTestPad GameTestClock >/dev/null

out="$build/soak"
rm -rf "$out"
mkdir -p "$out"
export THISTLEWICK_SOURCE_DIR="$root"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# The memory rule is to measure the game, not the sanitizer's allocator. By default the sanitizer
# holds freed memory back in its quarantine (256 MB) to catch late uses, which alone doubled the
# game's resident memory and swung it by tens of MB from sample to sample; and it never hands
# freed pages back, so each Apply's new render targets left the footprint a step higher though
# the live heap stayed flat. A small quarantine still catches a use soon after a free; pages freed
# go back within a second. Every sanitizer report still fails the soak.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:quarantine_size_mb=16:allocator_release_to_os_interval_ms=1000"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "soak: $minutes minutes, seed $seed, output in $out"
status=0
"$build/tests/GameSoak" "$minutes" "$out" "$seed" || status=$?
echo "soak: resident memory (seconds, kB, screen):"
tail -n +2 "$out/samples.csv" | tr '\n' ' ' | fold -s -w 100
echo
tail -n 3 "$out/soak.log" || true
exit "$status"
