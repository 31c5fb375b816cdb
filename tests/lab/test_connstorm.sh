#!/usr/bin/env bash
# Connections by the thousand: a host that is no copy opens several thousand TCP connections to
# the copy V, whose descriptor limit is 256, and leaves them idle (every third in the middle of a
# frame). V must stay up, keep the connection of the copy T it already talks to, close idle ones
# to make room, and afterwards still take the connection and the message of a copy U that starts
# only then.
# QM_LAB_FULL=1: 16,000 connections.
set -u
QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-240}
source "$(dirname "$0")/lib.sh"
BAD="$LAB_SRC/badpeer.py"
STORM=${QM_STORM_CONNECTIONS:-$([ -n "${QM_LAB_FULL:-}" ] && echo 16000 || echo 4000)}
NOFILE=256

lab_init
lab_host alpha 10.77.1.10   # V, the copy under attack
lab_host beta 10.77.1.11    # the attacker
lab_host gamma 10.77.1.12   # T, talks to V before the storm
lab_host delta 10.77.1.13   # U, starts after the storm
figure() { echo "FIGURE: $1 = $2"; }

node_start alpha V Vera
prlimit --pid "${LAB_PID[V]}" --nofile=$NOFILE:$NOFILE || lab_fail "cannot lower V's descriptor limit"
node_start gamma T Tom
expect_event V "event=user computer=T status=online connected=true" 30
expect_event T "event=user computer=V status=online connected=true" 30
figure "V descriptor limit" "$NOFILE"

lab_exec beta python3 "$BAD" storm 10.77.1.10 "$STORM" "$LAB_DIR/storm.ready" > "$LAB_DIR/storm.log" 2>&1 &
storm=$!
for ((i = 0; i < 1200; i++)); do [ -e "$LAB_DIR/storm.ready" ] && break; kill -0 $storm 2>/dev/null || break; sleep 0.1; done
[ -e "$LAB_DIR/storm.ready" ] || lab_fail "the storm did not get going: $(tail -n 5 "$LAB_DIR/storm.log")" V
figure "connections opened" "$(awk '/^inputs/ {print $2}' "$LAB_DIR/storm.log")"
figure "connections established at once" "$(awk '/^established/ {print $2}' "$LAB_DIR/storm.log")"
node_alive V || { node_wait_exit V 1; lab_fail "V ended (status $LAB_EXIT_STATUS) in the storm" V; }
lab_pass "V is up with $STORM connections thrown at it"

# While the attacker holds what it got, V serves its user and T.
event_mark V
event_mark T
node_cmd V users
expect_event V "event=user computer=T connected=true" 30 "V answers 'users' and still has T's connection"
node_cmd V "send T 1 during the storm"
expect_event T "event=message computer=V text='during the storm'" 30
expect_event V "event=confirmation type=received nick=Tom" 30
node_cmd T "send V 0 still with you"
expect_event V "event=message computer=T text='still with you'" 30
lab_pass "V and T exchange messages during the storm"

# A copy that starts now must get through.
node_start delta U Uma
expect_event V "event=user computer=U status=online connected=true" 60 "V takes the connection of a copy that starts after the storm"
expect_event U "event=user computer=V status=online connected=true" 60
event_mark U
node_cmd U "send V 1 new here"
expect_event V "event=message computer=U text='new here'" 30
expect_event U "event=confirmation type=received nick=Vera" 30
lab_pass "V exchanges messages with the new copy"

touch "$LAB_DIR/storm.ready.ask"
for ((i = 0; i < 300; i++)); do grep -q '^closed' "$LAB_DIR/storm.log" && break; sleep 0.1; done
closed=$(awk '/^closed/ {print $2}' "$LAB_DIR/storm.log")
figure "idle connections V closed" "${closed:-?}"
[ "${closed:-0}" -ge $((STORM - NOFILE)) ] ||
    lab_fail "V closed only ${closed:-none} of the $STORM idle connections: it cannot hold them all" V
figure "V descriptors open" "$(ls /proc/${LAB_PID[V]}/fd | wc -l)"
peak=$(awk '/^VmHWM:/ {print $2}' "/proc/${LAB_PID[V]}/status")
figure "peak memory kB" "$peak"
[ -n "$peak" ] && [ "$peak" -lt "$(lab_mem_kb 262144)" ] || lab_fail "V's memory peaked at ${peak:-?} kB" V
[ "$(python3 "$LAB_TOOL" count "$LAB_DIR/T.events" 0 'event=left computer=V')" = 0 ] ||
    lab_fail "T lost V in the storm" T
lab_pass "T kept V all along, and V's memory stayed bounded (peak $peak kB)"

kill $storm 2>/dev/null
node_stop V
node_stop T
node_stop U
