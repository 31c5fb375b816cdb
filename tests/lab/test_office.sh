#!/usr/bin/env bash
# An office: 60 copies on one net (QM_OFFICE_COPIES sets the number) all list each other, when
# started one after another and when started all at once (the power comes back). A copy whose
# hello nobody heard (its cable was out when it started) is found by everybody once the cable is
# in, without anyone acting: every copy repeats its status notice now and then (here every few
# seconds, QUILLMERE_PRESENCE_REPAIR; about a minute in an office).
set -u
export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-420}
source "$(dirname "$0")/lib.sh"

COPIES=${QM_OFFICE_COPIES:-60}
REPAIR=4
lab_init
hosts=()
for ((i = 1; i <= COPIES + 1; i++)); do
    hosts+=("$(printf 'desk%03d' "$i")")
    lab_host "${hosts[-1]}" "10.77.1.$((1 + i))"
done
lab_static_neighbours

# converge NAME TIMEOUT COMPUTER...: every copy lists all the others within TIMEOUT seconds.
converge() {
    local what=$1 timeout=$2 out
    shift 2
    out=$(python3 "$LAB_TOOL" converge "$LAB_DIR" "$timeout" "$@")
    local rc=$?
    local missing
    missing=$(python3 -c 'import json,sys; d=json.loads(sys.argv[1]); print(sum(len(v) for v in d["missing"].values()))' "$out")
    echo "FIGURE office $what: copies=$# complete=$(event_field complete "$out") missing_entries=$missing seconds=$SECONDS"
    [ $rc -eq 0 ] || lab_fail "$what: not every copy lists every other within ${timeout}s: $(echo "$out" | cut -c1-600)" "$1"
    lab_pass "$what: $# copies list each other"
}

# stop_all COMPUTER...: quit, all at once; each must end in order.
stop_all() {
    local c
    for c in "$@"; do node_cmd "$c" quit; done
    for c in "$@"; do
        node_wait_exit "$c" 60 || lab_fail "$c did not end within 60s of quit" "$c"
        [ "$LAB_EXIT_STATUS" = 0 ] || lab_fail "$c ended with status $LAB_EXIT_STATUS on quit" "$c"
    done
}

# --- one after another ----------------------------------------------------------------------------
names=()
for ((i = 1; i <= COPIES; i++)); do
    names+=("$(printf 'S%03d' "$i")")
    node_launch "${hosts[i - 1]}" "${names[-1]}" "" QUILLMERE_NODE_TIMESTAMPS=1
    sleep 0.1
done
converge "started one after another" 60 "${names[@]}"
stop_all "${names[@]}"

# --- all at once, and one that nobody heard -----------------------------------------------------------
# Every copy waits behind a gate (a wrapper that becomes the program once a file exists).
gate="$LAB_DIR/gate"
wrapper="$LAB_DIR/gated-node"
printf '#!/bin/sh\nwhile [ ! -e %s ]; do sleep 0.01; done\nexec %s "$@"\n' "$gate" "$LAB_NODE" > "$wrapper"
chmod +x "$wrapper"
real_node=$LAB_NODE
LAB_NODE=$wrapper
names=()
for ((i = 1; i <= COPIES; i++)); do
    names+=("$(printf 'T%03d' "$i")")
    node_launch "${hosts[i - 1]}" "${names[-1]}" "" QUILLMERE_NODE_TIMESTAMPS=1 QUILLMERE_PRESENCE_REPAIR=$REPAIR
done
LAB_NODE=$real_node
touch "$gate"
converge "started all at once" 90 "${names[@]}"

late=${hosts[COPIES]}
lab_link_down "$late"
node_start "$late" LATE "" QUILLMERE_NODE_TIMESTAMPS=1 QUILLMERE_PRESENCE_REPAIR=$REPAIR
sleep 2
lab_link_up "$late"
SECONDS_BEFORE=$SECONDS
# Within two periods and a half (each one drawn within a quarter either way), with room for a
# loaded machine.
converge "a copy whose hello was lost" $((REPAIR * 3 + 20)) "${names[@]}" LATE
echo "FIGURE office repair: seconds=$((SECONDS - SECONDS_BEFORE)) period=${REPAIR}s"
stop_all "${names[@]}" LATE
