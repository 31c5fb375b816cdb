#!/usr/bin/env bash
# Installs what is missing, builds everything (tests included, plus the build without widgets
# and, with clang, the fuzzers) and runs the whole suite inside a private network namespace, so
# that no test can reach the machine's real network. Ends with a summary of every part; the exit
# status is 0 only when every part passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh --test

echo "== build (GUI, tests, benchmarks)"
scripts/build.sh build
echo "== build without widgets (core, headless peer, core tests)"
scripts/build.sh build-nogui -DQM_WITH_GUI=OFF -DQM_BUILD_BENCH=OFF

echo "== build with sanitizers, without widgets (ASan/UBSan: core, headless peer, core tests)"
scripts/build.sh build-san-nogui -DQM_SANITIZE=ON -DQM_WITH_GUI=OFF -DQM_BUILD_BENCH=OFF

fuzzers=()
if command -v clang++ >/dev/null; then
    echo "== build fuzzers (clang, ASan/UBSan)"
    scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQM_FUZZ=ON -DQM_WITH_GUI=OFF \
        -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF
    mapfile -t fuzzers < <(find build-fuzz/tests/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
else
    echo "== clang not installed: fuzz smoke runs skipped"
fi

# What the sanitized build runs: every core test, every replay of saved fuzz inputs and two lab
# scenarios (one of presence and messages, one of hostile input).
QM_SAN_TESTS=${QM_SAN_TESTS:-'^(tst_|replay_)|^lab_test_(messages|badinput)$'}
export QM_SAN_TESTS

# Everything below runs with no route to the outside: a new network namespace with only loopback.
cat > build/.run-suite.sh <<'INNER'
set -uo pipefail
root=$1; shift
ip link set lo up
# Tests that send datagrams run only where this is set: inside this private namespace.
export QM_PRIVATE_NET=1
rc=0
summary=()

# run_ctest LABEL DIR [ctest options]: streams ctest's output, keeps its verdict for the summary.
run_ctest() {
    local label=$1 dir=$2; shift 2
    local log="$root/$dir/ctest.log"
    echo "== tests: $label"
    (cd "$root/$dir" && ctest -j 2 --output-on-failure "$@") 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    local verdict
    verdict=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    summary+=("[$label] ${verdict:-ctest did not run (status $status)}")
    while IFS= read -r line; do summary+=("    ${line#"${line%%[![:space:]]*}"}"); done \
        < <(sed -n '/^The following tests \(FAILED\|did not run\):/,/^$/p' "$log" | grep -E '^\s+[0-9]+ - ')
    [ "$status" -eq 0 ] || rc=1
}

for f in "$@"; do
    name=$(basename "$f")
    corpus="$root/tests/data/fuzz/$name"
    work="$root/build-fuzz/corpus/$name"
    mkdir -p "$work"
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")
    echo "== fuzz smoke: $name (15 s)"
    if "$root/$f" -max_total_time=15 -rss_limit_mb=2048 "$work" "${seeds[@]}" > "$root/build-fuzz/$name.log" 2>&1; then
        summary+=("[fuzz] $name: $(grep -o 'Done [0-9]* runs' "$root/build-fuzz/$name.log" | tail -n 1)")
    else
        tail -n 40 "$root/build-fuzz/$name.log"
        summary+=("[fuzz] $name: FAILED (see build-fuzz/$name.log)")
        rc=1
    fi
done

run_ctest "no-widgets build" build-nogui -E '^lab_' --timeout 300
# The core tests, the saved fuzz inputs and two lab scenarios under ASan/UBSan (the whole suite
# in such a build: docs/reliability.md, "Sanitizers").
run_ctest "sanitized no-widgets build" build-san-nogui -R "$QM_SAN_TESTS" --timeout 600
run_ctest "full build" build --timeout 600

# The figures the scenarios measured (sent, delivered, lost, inputs tried, memory): ctest keeps
# every test's output, passed or not, in LastTest.log.
figures=()
for dir in build-nogui build; do
    log="$root/$dir/Testing/Temporary/LastTest.log"
    [ -f "$log" ] && mapfile -t -O "${#figures[@]}" figures < <(
        awk '/^[0-9]+\/[0-9]+ Test: / { t = $3 } /^FIGURE/ { print "[" t "] " $0 }' "$log")
done

echo
echo "== figures"
printf '%s\n' "${figures[@]}"
echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ "$rc" -eq 0 ]; then echo "ALL PASSED"; else echo "FAILURES: see above"; fi
exit $rc
INNER

if [ "$(id -u)" -eq 0 ]; then
    unshare --net --mount --propagation private -- bash build/.run-suite.sh "$root" "${fuzzers[@]}"
else
    unshare --map-root-user --net --mount --propagation private -- bash build/.run-suite.sh "$root" "${fuzzers[@]}"
fi
