#!/usr/bin/env bash
# The play probe: the real game under its own Xvfb, played as a player would, timed at its buffer
# swaps by a preload library of the bench's own (probe/SwapTimer.cpp); the game is not changed.
#
#   bench/play_probe.sh [build folder, default build/rel]
#
# Environment: PROBE_DISPLAY (default: the first free of 150-199), PROBE_SIZE (default 1280x720),
# PROBE_SECONDS (default 20), PROBE_MODE (startup: only the start-up time, then the game ends),
# PROBE_GLMARK (0 to skip the yardstick). LP_NUM_THREADS and the like pass on to Mesa as usual.
#
# Steps: glmark2's phong scene at the screen's size on the same server (the yardstick); the game
# starts; CPU and frames are counted on the first logo; Return skips the logos and the level
# loads; CPU and frames on the main menu; Start; after two seconds of settling, W is held (with a
# jump every two seconds) for PROBE_SECONDS. Reported: start-up to the first presented frame,
# CPU per frame on the logo and the menu, and over the play window the presented frame times
# (median, 95th percentile, max), the frames presented per real second, and each frame's own work
# time (median, 95th percentile): the interval between its swaps less the time the game slept in
# between (its frame pacer), the frame's cost as it would be unpaced.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/rel}" && pwd)
display=${PROBE_DISPLAY:+:$PROBE_DISPLAY}
if [[ -z "$display" ]]; then
    for n in $(seq 150 199); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        display=":$n"
        break
    done
fi
size=${PROBE_SIZE:-1280x720}
seconds=${PROBE_SECONDS:-20}
game="$build/bin/Thistlewick"
timer="$build/bench/probe_swap_timer.so"
[[ -x "$game" ]] || { echo "no game at $game" >&2; exit 1; }
[[ -f "$timer" ]] || { echo "no swap timer at $timer (build the probe_swap_timer target)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid= game_pid=
cleanup()
{
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display

now_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; } # user + system, in clock ticks
frames() { [[ -f "$work/frames" ]] && wc -l < "$work/frames" || echo 0; }

phong_ms=
if [[ "${PROBE_GLMARK:-1}" != 0 ]] && command -v glmark2 >/dev/null; then
    phong_ms=$(glmark2 -s "$size" -b shading:shading=phong:duration=5 2>/dev/null |
               sed -n 's/.*FrameTime: \([0-9.]*\) ms.*/\1/p' | head -1)
fi

# The swap timer writes its times when the game ends; SIGUSR1 makes it write them now as well.
export THISTLEWICK_PROBE_OUT="$work/frames"
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
start_ns=$(now_ns)
(cd "$(dirname "$game")" && LD_PRELOAD="$timer" exec "$game") >"$work/out" 2>&1 &
game_pid=$!

window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Thistlewick$' 2>/dev/null | head -1) && [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no game window" >&2; cat "$work/out" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
click() { xdotool mousemove "$(python3 -c "print(int($X + $1 * $WIDTH))")" "$(python3 -c "print(int($Y + $2 * $HEIGHT))")" click 1; }
snapshot() { kill -USR1 "$game_pid"; sleep 0.2; }
# CPU milliseconds per presented frame over the next two seconds.
cpu_per_frame()
{
    snapshot
    local c0 f0 c1 f1
    c0=$(cpu_ticks "$game_pid"); f0=$(frames)
    sleep 2
    snapshot
    c1=$(cpu_ticks "$game_pid"); f1=$(frames)
    python3 -c "f=$f1-$f0; print('%.1f ms over %d frames' % ((($c1-$c0)*1000.0/$(getconf CLK_TCK))/f, f) if f else 'no frames')"
}

sleep 2
if [[ "${PROBE_MODE:-}" == startup ]]; then
    snapshot
    python3 -c "import sys; t=[int(l.split()[0]) for l in open('$work/frames') if l.strip()]; print('start-up to the first presented frame: %.0f ms' % ((t[0] - $start_ns) / 1e6) if t else 'no frame presented')"
    exit 0
fi
logo_cpu=$(cpu_per_frame)
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))"
xdotool key --window "$window" Return
sleep 4
menu_cpu=$(cpu_per_frame)
click 0.5 0.435   # Start
sleep 2
play_from=$(now_ns)
xdotool keydown w
end=$(( $(date +%s) + seconds ))
while (( $(date +%s) < end )); do
    sleep 2
    xdotool key space
done
play_to=$(now_ns)
xdotool keyup w
snapshot

python3 - "$work/frames" "$start_ns" "$play_from" "$play_to" "${phong_ms:-}" "$logo_cpu" "$menu_cpu" <<'PY'
import statistics, sys
path, start, lo, hi, phong, logo, menu = sys.argv[1:8]
start, lo, hi = int(start), int(lo), int(hi)
lines = [l.split() for l in open(path) if l.strip()]
times = [int(l[0]) for l in lines]
slept = [int(l[1]) if len(l) > 1 else 0 for l in lines]
window = [i for i, t in enumerate(times) if lo <= t <= hi]
play = [times[i] for i in window]
gaps = sorted((b - a) / 1e6 for a, b in zip(play, play[1:]))
# A frame's own work: from one swap to the next, less what the presenting thread slept between.
work = sorted((times[i] - times[i - 1] - slept[i]) / 1e6 for i in window[1:])
def pct(p, v=None):
    v = gaps if v is None else v
    return v[min(len(v) - 1, int(p * len(v)))]
print("start-up to the first presented frame: %.0f ms" % ((times[0] - start) / 1e6) if times else "no frame presented")
print("CPU per frame, first logo: %s; main menu: %s" % (logo, menu))
if len(gaps) < 2:
    sys.exit("too few frames in the play window")
median = statistics.median(gaps)
print("play, %.1f s: %d frames, %.2f presented per second" % ((hi - lo) / 1e9, len(play), (len(play) - 1) / ((play[-1] - play[0]) / 1e9)))
print("frame time: median %.2f ms, 95th percentile %.2f ms, max %.2f ms" % (median, pct(0.95), gaps[-1]))
work_median = statistics.median(work)
print("frame work (less the pacer's sleep): median %.2f ms, 95th percentile %.2f ms" % (work_median, pct(0.95, work)))
if phong:
    print("glmark2 phong frame: %s ms; play median / phong: %.2f; work median / phong: %.2f" %
          (phong, median / float(phong), work_median / float(phong)))
PY
