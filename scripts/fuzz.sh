#!/usr/bin/env bash
# The long fuzz campaign: scripts/fuzz.sh [MINUTES per target, default 10] [targets...]
#
# Builds build-fuzz (clang, ASan/UBSan, as scripts/test.sh does), runs every target (or the ones
# named, with or without the fuzz_ prefix) for the given time, one after the other, niced. Each
# keeps its work corpus in build-fuzz/corpus/<target>. Afterwards the inputs that reach code the
# saved inputs do not are merged into tests/data/fuzz/<target>/ (libFuzzer's -merge=1 keeps only
# those), and every crash, leak, time-out or out-of-memory input is copied there too, as a
# regression input that the replay tests (replay_<target>) run in every build. Prints one line
# per target:
#   FIGURE fuzz <target>: <seconds> s, <execs> runs, cov <n>, findings <n>
# and exits 1 when any target had a finding (fix it, then run again).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
minutes=${1:-10}
[ $# -gt 0 ] && shift
case $minutes in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [MINUTES] [targets...]" >&2; exit 2 ;; esac

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (scripts/deps.sh --test)" >&2; exit 1; }
echo "== build fuzzers (clang, ASan/UBSan)"
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQM_FUZZ=ON -DQM_WITH_GUI=OFF \
    -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF

targets=()
if [ $# -gt 0 ]; then
    for t in "$@"; do targets+=("fuzz_${t#fuzz_}"); done
else
    mapfile -t targets < <(find build-fuzz/tests/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' \
                               -printf '%f\n' | sort)
fi

# Leaks are findings; a slow input is one that takes more than 10 s.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
rc=0
figures=()
for t in "${targets[@]}"; do
    bin="$root/build-fuzz/tests/fuzz/$t"
    [ -x "$bin" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
    saved="$root/tests/data/fuzz/$t"
    work="$root/build-fuzz/corpus/$t"
    found="$root/build-fuzz/findings/$t"
    log="$root/build-fuzz/$t.campaign.log"
    mkdir -p "$saved" "$work" "$found"
    echo "== $t: $minutes min (log: build-fuzz/$t.campaign.log)"
    start=$(date +%s)
    status=0
    nice -n 19 "$bin" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$found/" "$work" "$saved" > "$log" 2>&1 || status=$?
    seconds=$(( $(date +%s) - start ))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o ' cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)

    # Every finding becomes a saved input under its content's name.
    findings=0
    for f in "$found"/*; do
        [ -f "$f" ] || continue
        kind=$(basename "$f"); kind=${kind%%-*}
        cp "$f" "$saved/regression-$kind-$(sha1sum "$f" | cut -c1-16)"
        rm -f "$f"
        findings=$((findings + 1))
    done
    if [ "$status" -ne 0 ] && [ "$findings" -eq 0 ]; then
        tail -n 30 "$log"
        echo "fuzz.sh: $t ended with status $status and left no input" >&2
        findings=1
    fi
    if [ "$findings" -gt 0 ]; then
        grep -E '^==[0-9]+==|^SUMMARY|runtime error' "$log" | head -n 20 || true
        rc=1
    else
        # Only inputs that add coverage to the saved ones join them.
        before=$(find "$saved" -type f | wc -l)
        nice -n 19 "$bin" -merge=1 -timeout=10 -rss_limit_mb=2048 "$saved" "$work" > "$log.merge" 2>&1 \
            || { tail -n 20 "$log.merge"; echo "fuzz.sh: merge of $t failed" >&2; rc=1; }
        echo "   saved inputs: $before -> $(find "$saved" -type f | wc -l)"
    fi
    figures+=("FIGURE fuzz $t: $seconds s, ${runs:-?} runs, cov ${cov:-?}, findings $findings")
done

printf '%s\n' "${figures[@]}"
exit $rc
