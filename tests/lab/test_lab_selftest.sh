#!/usr/bin/env bash
# Checks the lab itself: broadcasts reach the hosts of one net and stop at the router, unicast
# crosses it, a pulled cable loses packets until it is plugged back, copies start, answer on
# their event stream, stop on "quit" and on SIGTERM, start again in the same home, and the
# teardown leaves no namespace and no process behind.
set -u
source "$(dirname "$0")/lib.sh"

lab_init
lab_second_net
lab_host alpha 10.77.1.10
lab_host beta 10.77.1.11
lab_host gamma 10.77.2.10

lab_udp_reaches alpha beta 255.255.255.255 || lab_fail "limited broadcast from alpha did not reach beta"
lab_udp_reaches alpha beta 10.77.1.255 || lab_fail "subnet broadcast from alpha did not reach beta"
lab_pass "broadcasts reach the other host of the same net"
lab_udp_reaches alpha gamma 10.77.2.10 || lab_fail "unicast from alpha did not cross the router to gamma"
lab_udp_reaches gamma alpha 10.77.1.10 || lab_fail "unicast from gamma did not cross the router to alpha"
lab_pass "unicast crosses the router both ways"
lab_udp_reaches alpha gamma 255.255.255.255 && lab_fail "limited broadcast from alpha crossed the router"
lab_udp_reaches alpha gamma 10.77.2.255 && lab_fail "directed broadcast from alpha crossed the router"
lab_pass "broadcasts stay on their own net"

lab_link_down beta
lab_udp_reaches alpha beta 10.77.1.11 2 && lab_fail "a datagram reached beta with its cable pulled"
lab_link_up beta
lab_udp_reaches alpha beta 10.77.1.11 || lab_fail "beta unreachable after its cable was plugged back"
lab_pass "link down loses packets, link up restores them"

lab_capture_start beta 30005 notices
lab_exec alpha python3 "$LAB_TOOL" udp-send 10.77.1.11 30005 one two
for ((i = 0; i < 50; i++)); do [ "$(lab_capture_count notices)" -ge 2 ] && break; sleep 0.1; done
lab_capture_stop notices
grep -qx "10.77.1.10 $(printf two | od -An -tx1 | tr -d ' \n')" "$LAB_DIR/notices.cap" \
    || lab_fail "capture on beta recorded: $(cat "$LAB_DIR/notices.cap")"
lab_pass "a capture records datagrams with their sender"

node_setting a "General setting" ShowMe 1
grep -qx 'ShowMe=1' "$(node_home a)/Quillmere.conf" && grep -qx '\[General%20setting\]' "$(node_home a)/Quillmere.conf" \
    || lab_fail "node_setting wrote $(cat "$(node_home a)/Quillmere.conf")"

node_start alpha a Alice
node_start beta b "Bob Two"
expect_event a "event=ready computer=A nick=Alice" 5 "copy A started on alpha with its nick"
expect_event b "event=ready computer=B nick='Bob Two'" 5 "copy B started on beta with a nick holding a blank"

node_cmd a "frobnicate now"
expect_event a "event=error text~frobnicate" 10 "a command reaches the copy and its answer is read back"

node_signal b TERM
node_wait_exit b 20 || lab_fail "B still runs 20s after SIGTERM" b
[ "$LAB_EXIT_STATUS" = 0 ] || lab_fail "B ended with status $LAB_EXIT_STATUS on SIGTERM" b
expect_event b "event=stopped" 1 "SIGTERM stops a copy in order"

node_stop a
lab_pass "quit stops a copy in order"
node_start alpha a Alice
[ "$(event_count a 'event=ready')" = 1 ] || lab_fail "the restarted copy's waits see the old run's events" a
node_stop a
lab_pass "a copy starts again in the same home"

# A copy left running must not survive the teardown.
node_start gamma c
lab_teardown
left=$(ip netns list)
[ -z "$left" ] || { echo "FAIL: namespaces left after teardown: $left"; exit 1; }
if pgrep -x quillmere-node >/dev/null; then echo "FAIL: a copy outlived the teardown"; exit 1; fi
lab_pass "teardown removes every namespace and copy"

# A sanitizer report of any program fails a scenario that passed everything else (a scenario of
# its own, in namespaces of its own).
nested=$(mktemp /tmp/qmlab-sanitizer.XXXXXX)
printf 'source %q/lib.sh\nlab_init\necho "==7==ERROR: LeakSanitizer: detected memory leaks" > "$LAB_DIR/sanitizer/asan.7"\nexit 0\n' \
    "$LAB_SRC" > "$nested"
out=$(env -u QM_LAB_INNER bash "$nested" 2>&1)
status=$?
rm -f "$nested"
if [ "$status" != 1 ] || ! grep -q 'FAIL: sanitizer report asan.7' <<<"$out"; then
    echo "FAIL: a sanitizer report left the scenario with status $status: $out"
    exit 1
fi
lab_pass "a sanitizer report fails the scenario"
