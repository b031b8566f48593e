#!/usr/bin/env bash
# Fuzzing the game's readers with libFuzzer (clang; the CI does not fuzz, it replays the kept
# inputs of tests/fuzz/ through the same targets).
#
#   scripts/fuzz.sh build                      configures and builds build/fuzz (clang, ASan, UBSan)
#   scripts/fuzz.sh seeds                      writes seed inputs from the builder's Resources/
#   scripts/fuzz.sh run SECONDS [TARGET[:SECONDS[:RUNS]]...]
#                                              runs each target (all when none named) for SECONDS,
#                                              or until RUNS executions; a target named more than
#                                              once runs on that many CPUs, sharing its corpus
#   scripts/fuzz.sh keep [TARGET...]           merges each working corpus into tests/fuzz/corpus/
#                                              (minimised, at most FUZZ_KEEP_KB, default 24, a target)
#   scripts/fuzz.sh list                       names the targets
#   scripts/fuzz.sh report [TARGET...]          sums each target's runs: executions, per second, wall
#
# Runs are pinned to the CPUs in FUZZ_CPUS (default 9-14), one target per CPU at a time. Each
# target's working corpus is build/fuzz/corpus/<target> (seeded from tests/fuzz/corpus/<target>
# and the builder's seeds); each run's log is build/fuzz/logs/<target>.<cpu>.<start>.log (report
# sums them all: empty the folder to count afresh); what it finds lands in
# build/fuzz/findings/<target>/. The timeout per input (FUZZ_TIMEOUT, 30 s) leaves room for a
# shared machine that stalls: every input the fuzzer calls slow is replayed alone before it counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
fuzzer=${FUZZ_BIN:-"$build/fuzz/thistlewick_fuzz"} # a copy keeps long runs apart from rebuilds
cpus=${FUZZ_CPUS:-9-14}
# The targets write their inputs as files: memory, not disk, keeps them fast.
export TMPDIR=${TMPDIR:-/dev/shm}
export THISTLEWICK_SOURCE_DIR="$root" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy THISTLEWICK_HEADLESS=1
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The longest input a target is given, where its largest seed would set too long a one: a few
# times the game's own file (the preset manifest is 424 bytes); a sound has room for its header
# and more than the decoder's first chunk of mono samples (the shortest game sound is 13 KiB). Others take
# their largest seed's length (the effect file 12.6 KiB, the archive 41 KiB).
max_len() {
    case $1 in
    preset_manifest) echo "-max_len=1024" ;;
    sound) echo "-max_len=16384" ;;
    esac
}

targets() { THISTLEWICK_FUZZ_TARGET= "$fuzzer" 2>/dev/null | sed -n 's/^THISTLEWICK_FUZZ_TARGET must name one of: //p' | tr ' ' '\n'; }

cpu_list() {
    local out=() part
    IFS=, read -ra parts <<<"$cpus"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then out+=($(seq "${part%-*}" "${part#*-}")); else out+=("$part"); fi
    done
    echo "${out[@]}"
}

# Copies the bytes after each "creator name" string in every entry of the archive: a record seed.
record_seeds() {
    python3 - "$1" "$2" <<'PY'
import os, struct, sys, zipfile
archive, out = sys.argv[1], sys.argv[2]
creators = ["GraphicsComponent", "Model", "PhysicsComponent", "Agent", "Trigger", "SoundGenerator", "Player", "Voice",
            "BasicParticleEmitter"]
seen = {}
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        data = z.read(info)
        for c in creators:
            key = struct.pack("<I", len(c)) + c.encode()
            at = data.find(key, 120)
            if at < 0 or seen.get(c, 0) >= 12:
                continue
            seen[c] = seen.get(c, 0) + 1
            folder = os.path.join(out, "record_" + c)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, info.filename), "wb") as f:
                f.write(data[at + len(key):])
        folder = os.path.join(out, "entry")
        os.makedirs(folder, exist_ok=True)
        if len(os.listdir(folder)) < 40:
            with open(os.path.join(folder, info.filename), "wb") as f:
                f.write(data)
PY
}

case "${1:-}" in
build)
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHISTLEWICK_SANITIZE=ON \
        -DTHISTLEWICK_FUZZ=ON -DTHISTLEWICK_BENCH=OFF ${FUZZ_CMAKE_ARGS:-}
    cmake --build "$build" --target thistlewick_fuzz Resources -j "${FUZZ_JOBS:-4}"
    ;;
seeds)
    res="$build/bin/Resources"
    seeds="$build/seeds"
    rm -rf "$seeds"
    mkdir -p "$seeds"/{image,sound,effect,audio_settings,model_file,preset,preset_manifest,archive,level}
    ls -S -r "$res"/Textures/*.png | head -8 | xargs -I{} cp {} "$seeds/image/"
    ls -S -r "$res"/Textures/*.jpg | head -2 | xargs -I{} cp {} "$seeds/image/"
    ls -S -r "$res"/Sounds/*.wav | head -3 | xargs -I{} cp {} "$seeds/sound/"
    cp "$res"/Shaders/*.fx "$seeds/effect/"
    cp "$res"/Configs/AudioEngineSettings.txt "$seeds/audio_settings/"
    ls -S -r "$res"/Models/*.bin | head -6 | xargs -I{} cp {} "$seeds/model_file/"
    ls -S "$res"/Models/*.bin | head -2 | xargs -I{} cp {} "$seeds/model_file/"
    cp "$res"/Particles/Presets/*.txt "$seeds/preset/"
    cp "$res"/Particles/presetmanifest.txt "$seeds/preset_manifest/"
    cp "$res"/Level/Objects.zip "$seeds/archive/"
    cp "$res"/Level/*.level "$seeds/level/"
    record_seeds "$res/Level/Objects.zip" "$seeds"
    du -sh "$seeds"
    ;;
list)
    targets
    ;;
keep)
    shift
    wanted=("$@")
    (( ${#wanted[@]} )) || mapfile -t wanted < <(targets)
    read -ra cpu <<<"$(cpu_list)"
    for target in "${wanted[@]}"; do
        kept="$root/tests/fuzz/corpus/$target"
        [[ -d "$build/corpus/$target" ]] || continue
        mkdir -p "$kept"
        (cd "$build" && THISTLEWICK_FUZZ_TARGET=$target taskset -c "${cpu[0]}" "$fuzzer" -merge=1 -rss_limit_mb=2048 \
            -timeout="${FUZZ_TIMEOUT:-30}" -detect_leaks=0 -close_fd_mask=3 "$kept" "$build/corpus/$target" >"$build/logs/keep-$target.log" 2>&1)
        # The largest inputs go first until the folder fits its share of the repository. Its files
        # are summed, not the folder: a folder that once held thousands keeps its grown size.
        kept_kb() { find "$kept" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }'; }
        while (( $(kept_kb) > ${FUZZ_KEEP_KB:-24} )) && (( $(ls "$kept" | wc -l) > 1 )); do
            biggest=$(ls -S "$kept" | sed -n 1p) # sed reads on: head would end ls with SIGPIPE
            rm -- "$kept/$biggest"
        done
        printf '%-32s %3d inputs, %d KiB\n' "$target" "$(ls "$kept" | wc -l)" "$(kept_kb)"
    done
    ;;
run)
    seconds=${2:?"seconds per target"}
    shift 2
    wanted=("$@")
    (( ${#wanted[@]} )) || mapfile -t wanted < <(targets)
    mkdir -p "$build/logs"
    read -ra free <<<"$(cpu_list)"
    declare -A running=()
    names=()
    for wanted_target in "${wanted[@]}"; do
        IFS=: read -r target time runs <<<"$wanted_target"
        time=${time:-$seconds}
        # Wait for a free CPU.
        while (( ${#free[@]} == 0 )); do
            wait -n || true
            for cpu in "${!running[@]}"; do
                kill -0 "${running[$cpu]}" 2>/dev/null || { free+=("$cpu"); unset "running[$cpu]"; }
            done
        done
        cpu=${free[0]}
        free=("${free[@]:1}")
        corpus="$build/corpus/$target"
        findings="$build/findings/$target"
        mkdir -p "$corpus" "$findings"
        for kept in "$root/tests/fuzz/corpus/$target" "$root/tests/fuzz/regressions/$target" "$build/seeds/$target"; do
            [[ -d $kept ]] && cp -n "$kept"/* "$corpus/" 2>/dev/null || true
        done
        [[ " ${names[*]} " == *" $target "* ]] || names+=("$target")
        echo "fuzzing $target on CPU $cpu for ${time}s${runs:+ or $runs executions}"
        # No leak check: the sanitizers' is off, so libFuzzer's rerun of every input that
        # allocates more than it frees would only run it twice. The game's own output is closed
        # (a bad file's line for every input floods the log); libFuzzer and the sanitizers keep
        # theirs.
        (cd "$findings" && THISTLEWICK_FUZZ_TARGET=$target taskset -c "$cpu" "$fuzzer" "$corpus" \
            -rss_limit_mb=2048 -timeout=${FUZZ_TIMEOUT:-30} -max_total_time="$time" ${runs:+-runs=$runs} -detect_leaks=0 \
            -print_final_stats=1 -close_fd_mask=3 $(max_len "$target") ${FUZZ_ARGS:-} >"$build/logs/$target.$cpu.$(date +%s).log" 2>&1) &
        running[$cpu]=$!
    done
    wait
    "$0" report "${names[@]}"
    ;;
report)
    shift
    wanted=("$@")
    (( ${#wanted[@]} )) || mapfile -t wanted < <(targets)
    printf '%-30s %12s %9s %8s  %s\n' target executions exec/s wall result
    for target in "${wanted[@]}"; do
        compgen -G "$build/logs/$target.*.log" >/dev/null || continue
        # Executions and seconds summed over the target's runs; wall is the longest run.
        # A run killed before its final figures counts up to its last numbered line.
        read -r runs seconds wall < <(awk '
            function add(units, rate) { runs += units; if (rate > 0) { t = units / rate; seconds += t; if (t > wall) wall = t } }
            FNR == 1 { if (pending) add(last, lastRate); pending = 1; last = lastRate = 0 }
            /^#[0-9]+\t/ { last = substr($1, 2); if (match($0, /exec\/s: [0-9]+/)) lastRate = substr($0, RSTART + 8, RLENGTH - 8) }
            /stat::number_of_executed_units/ { units = $2 }
            /stat::average_exec_per_sec/ { add(units, $2); pending = 0 }
            END { if (pending) add(last, lastRate); printf "%d %d %d\n", runs, seconds, wall }' "$build/logs/$target".*.log)
        result=clean
        grep -qE 'ERROR|SUMMARY|runtime error' "$build/logs/$target".*.log && result='FOUND SOMETHING'
        [[ $result == clean && -n $(grep -L 'stat::number_of_executed_units' "$build/logs/$target".*.log || true) ]] &&
            result='clean (a run killed: counted to its last line)'
        printf '%-30s %12d %9d %7ds  %s\n' "$target" "$runs" "$(( seconds ? runs / seconds : 0 ))" "$wall" "$result"
    done
    ;;
*)
    sed -n '2,17p' "$0"
    exit 2
    ;;
esac
