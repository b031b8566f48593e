#!/usr/bin/env bash
# Builds everything with the sanitizers, runs every test through CTest, then a short soak.
# Starts a virtual display when there is none: the drawing tests need a real GL context.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DTHISTLEWICK_SANITIZE=ON

xvfb_pid=
if [[ -z "${DISPLAY:-}" ]]; then
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
        break
    done
fi
trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

cd "$build"
# The whole-game tests play the real executable in real time; on a loaded machine one of them can
# miss a moment it waits for, so a failed test runs once more, and only a second failure fails.
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2 "$@"

# The whole suite ends with a short soak: three minutes of the game played at random with the
# sanitizers (a run of chosen tests skips it).
if [[ $# -eq 0 ]]; then
    "$root/scripts/soak.sh" 3
fi
