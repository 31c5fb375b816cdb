#!/usr/bin/env bash
# The long fuzz campaign: scripts/fuzz.sh [MINUTES per target, default 10] [targets...]
#
# Builds build-fuzz (clang, ASan/UBSan, as scripts/test.sh does), runs every target (or the ones
# named, with or without the fuzz_ prefix) for the given time, one after the other, niced. Each
# keeps its work corpus in build-fuzz/corpus/<target>. Afterwards the saved inputs
# tests/data/fuzz/<target>/ and the work corpus are merged into a small set that reaches every
# branch both reach (libFuzzer's -set_cover_merge=1, hit counts ignored); that set replaces the inputs earlier merges
# saved (named by their SHA-1), while named seeds and regression inputs always stay. Every crash,
# leak, time-out or out-of-memory input is copied there as a regression input that the replay
# tests (replay_<target>) run in every build. Prints one line per target:
#   FIGURE fuzz <target>: <seconds> s, <execs> runs, cov <n>, findings <n>
# and exits 1 when any target had a finding (fix it, then run again). MINUTES 0 only merges
# (e.g. the corpus of a campaign run elsewhere, copied into build-fuzz/corpus/<target>).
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
# merge TARGET BIN SAVED WORK: the saved inputs become the named ones plus a small set that
# reaches every branch the saved and the work inputs reach (the work corpus keeps the rest).
merge() {
    local t=$1 bin=$2 saved=$3 work=$4 merged named before
    merged=$(mktemp -d)
    before=$(find "$saved" -type f | wc -l)
    if ! nice -n 19 "$bin" -set_cover_merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$merged" "$saved" "$work" \
            > "$root/build-fuzz/$t.merge.log" 2>&1; then
        tail -n 20 "$root/build-fuzz/$t.merge.log"
        echo "fuzz.sh: merge of $t failed" >&2
        rm -rf "$merged"
        return 1
    fi
    named=$(find "$saved" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
                -exec sha1sum {} + | cut -c1-40)
    find "$saved" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    for f in "$merged"/*; do
        [ -f "$f" ] || continue
        grep -qx "$(basename "$f")" <<<"$named" || cp "$f" "$saved/"
    done
    rm -rf "$merged"
    echo "   saved inputs: $before -> $(find "$saved" -type f | wc -l)"
}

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
    if [ "$minutes" -gt 0 ]; then echo "== $t: $minutes min (log: build-fuzz/$t.campaign.log)"; else echo "== $t: merge only"; fi
    start=$(date +%s)
    status=0
    runs="" cov=""
    if [ "$minutes" -gt 0 ]; then
        nice -n 19 "$bin" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$found/" "$work" "$saved" > "$log" 2>&1 || status=$?
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        cov=$(grep -o ' cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
    fi
    seconds=$(( $(date +%s) - start ))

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
        merge "$t" "$bin" "$saved" "$work" || rc=1
    fi
    if [ "$minutes" -gt 0 ]; then
        figures+=("FIGURE fuzz $t: $seconds s, ${runs:-?} runs, cov ${cov:-?}, findings $findings")
    fi
done

printf '%s\n' "${figures[@]}"
exit $rc
