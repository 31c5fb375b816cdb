#!/usr/bin/env bash
# Benchmark of presence at office size: N copies on one net (QM_BENCH_COPIES, default 100; 250
# and more by option), started one after another (QM_BENCH_GAP seconds apart, default 0.05) and
# all at once. For each start order it prints the time from the last start until every copy lists
# every other, the entries still missing, the CPU each copy spent to join, the datagrams and
# connections each copy made, the resident memory of the largest copy, and, after convergence,
# the idle CPU and datagrams per copy and minute (over QM_BENCH_IDLE seconds, default 60).
# Prints figures and the targets beside them; never fails on a time.
#
#   sudo QM_BUILD_DIR=$PWD/build-nogui QM_BENCH_COPIES=250 bash bench/bench_office.sh
set -u
: "${QM_LAB_TIMEOUT:=3600}"
export QM_LAB_TIMEOUT
source "$(dirname "$0")/../tests/lab/lib.sh"

COPIES=${QM_BENCH_COPIES:-100}
GAP=${QM_BENCH_GAP:-0.05}
IDLE=${QM_BENCH_IDLE:-60}
TICK=$(getconf CLK_TCK)
say() { echo "bench: $*"; }
[ "$COPIES" -le 250 ] || { echo "bench: at most 250 copies fit the lab's net (10.77.1.2-251)"; exit 2; }

lab_init
hosts=()
for ((i = 1; i <= COPIES; i++)); do
    hosts+=("$(printf 'desk%03d' "$i")")
    lab_host "${hosts[-1]}" "10.77.1.$((1 + i))"
done
lab_static_neighbours
say "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at start, $COPIES copies"

cpu_ticks() { awk '{print $14 + $15}' "/proc/${LAB_PID[$1]}/stat" 2>/dev/null || echo 0; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/${LAB_PID[$1]}/status" 2>/dev/null || echo 0; }
# Counters of a host's own network stack (one copy per host): datagrams out, connections opened
# and accepted.
net_counts() {
    ip netns exec "$1" nstat -az 2>/dev/null |
        awk '$1=="UdpOutDatagrams"{u=$2} $1=="TcpActiveOpens"{a=$2} $1=="TcpPassiveOpens"{p=$2} END{print u+0, a+0, p+0}'
}
# stats KEY... : prints "min/median/max" of numbers on stdin.
stats() { sort -n | awk '{v[NR]=$1} END{printf "%s/%s/%s", v[1], v[int((NR+1)/2)], v[NR]}'; }

run_order() {
    local order=$1 prefix=$2 names=() i c h t_last out
    declare -A c0=() n0=()
    for ((i = 0; i < COPIES; i++)); do
        n0[${hosts[i]}]=$(net_counts "${hosts[i]}")
    done
    if [ "$order" = together ]; then
        local gate="$LAB_DIR/gate.$prefix" wrapper="$LAB_DIR/gated.$prefix" real=$LAB_NODE
        printf '#!/bin/sh\nwhile [ ! -e %s ]; do sleep 0.01; done\nexec %s "$@"\n' "$gate" "$LAB_NODE" > "$wrapper"
        chmod +x "$wrapper"
        LAB_NODE=$wrapper
        for ((i = 1; i <= COPIES; i++)); do
            names+=("$(printf '%s%03d' "$prefix" "$i")")
            node_launch "${hosts[i - 1]}" "${names[-1]}" "" QUILLMERE_NODE_TIMESTAMPS=1
        done
        LAB_NODE=$real
        sleep 1
        t_last=$(python3 -c 'import time; print("%.3f" % (time.clock_gettime_ns(time.CLOCK_MONOTONIC) / 1e6))')
        touch "$gate"
    else
        for ((i = 1; i <= COPIES; i++)); do
            names+=("$(printf '%s%03d' "$prefix" "$i")")
            t_last=$(python3 -c 'import time; print("%.3f" % (time.clock_gettime_ns(time.CLOCK_MONOTONIC) / 1e6))')
            node_launch "${hosts[i - 1]}" "${names[-1]}" "" QUILLMERE_NODE_TIMESTAMPS=1
            sleep "$GAP"
        done
    fi
    out=$(python3 "$LAB_TOOL" converge "$LAB_DIR" 300 "${names[@]}")
    python3 - "$out" "$t_last" "$COPIES" "$order" <<'EOF'
import json, sys
d, t_last, n, order = json.loads(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
missing = sum(len(v) for v in d["missing"].values())
target = 2000 + 1000 * n / 50
if d["done"]:
    last = max(d["done"].values()) - t_last
    last_ready = max(d["ready"].values()) - t_last if d["ready"] else float("nan")
    print("bench: %s: %d of %d copies list all others; last full list %.0f ms after the last start "
          "(target %.0f ms: %.2f of it); last ready %.0f ms after it; %d entries missing"
          % (order, d["complete"], d["of"], last, target, last / target, last_ready, missing))
else:
    print("bench: %s: no copy lists all others; %d entries missing" % (order, missing))
EOF
    # What joining cost each copy (CPU, datagrams, connections), and the largest copy.
    local cpu=() udp=() act=() pas=() rss=() counts
    for ((i = 0; i < COPIES; i++)); do
        c=${names[i]}; h=${hosts[i]}
        c0[$c]=$(cpu_ticks "$c")
        cpu+=("$(awk -v t="${c0[$c]}" -v k="$TICK" 'BEGIN{printf "%.2f", t / k}')")
        read -r u a p <<< "$(net_counts "$h")"
        read -r u0 a0 p0 <<< "${n0[$h]}"
        udp+=($((u - u0))); act+=($((a - a0))); pas+=($((p - p0)))
        rss+=("$(rss_kb "$c")")
    done
    say "$order: CPU to join per copy (s, min/median/max): $(printf '%s\n' "${cpu[@]}" | stats)"
    say "$order: datagrams sent per copy: $(printf '%s\n' "${udp[@]}" | stats); connections opened: $(printf '%s\n' "${act[@]}" | stats); accepted: $(printf '%s\n' "${pas[@]}" | stats)"
    local big
    big=$(printf '%s\n' "${rss[@]}" | sort -n | tail -n 1)
    say "$order: largest resident memory $(awk -v k="$big" 'BEGIN{printf "%.1f", k / 1024}') MB (target 30 MB)"
    local fds
    fds=$(for c in "${names[@]}"; do ls "/proc/${LAB_PID[$c]}/fd" 2>/dev/null | wc -l; done | stats)
    say "$order: descriptors per copy: $fds"
    # Idle: CPU and datagrams per copy and minute once everybody is listed.
    for ((i = 0; i < COPIES; i++)); do
        c=${names[i]}; c0[$c]=$(cpu_ticks "$c"); n0[${hosts[i]}]=$(net_counts "${hosts[i]}")
    done
    sleep "$IDLE"
    local idle=() idleudp=()
    for ((i = 0; i < COPIES; i++)); do
        c=${names[i]}; h=${hosts[i]}
        idle+=("$(awk -v a="$(cpu_ticks "$c")" -v b="${c0[$c]}" -v k="$TICK" -v s="$IDLE" 'BEGIN{printf "%.3f", (a - b) / k * 60 / s}')")
        read -r u a p <<< "$(net_counts "$h")"
        read -r u0 a0 p0 <<< "${n0[$h]}"
        idleudp+=("$(awk -v x=$((u - u0)) -v s="$IDLE" 'BEGIN{printf "%.1f", x * 60 / s}')")
    done
    say "$order: idle CPU per copy and minute (s, min/median/max): $(printf '%s\n' "${idle[@]}" | stats)"
    say "$order: idle datagrams sent per copy and minute: $(printf '%s\n' "${idleudp[@]}" | stats)"
    for c in "${names[@]}"; do node_cmd "$c" quit; done
    for c in "${names[@]}"; do node_wait_exit "$c" 60 || node_signal "$c" KILL; done
}

run_order "one after another" S
run_order together T
say "load at end $(cut -d' ' -f1-3 /proc/loadavg)"
