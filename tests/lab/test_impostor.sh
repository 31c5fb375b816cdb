#!/usr/bin/env bash
# Nobody takes over a colleague's messages: while B is on line, a third host that connects to A
# and introduces itself as B is refused (and logged), A's next message to B reaches B and not the
# impostor; the old B stays listed. When B really moves (ends, and starts again on another host),
# A's messages follow him there.
set -u
source "$(dirname "$0")/lib.sh"

lab_init
lab_host alpha 10.77.1.10
lab_host beta 10.77.1.11
lab_host gamma 10.77.1.12
lab_host delta 10.77.1.13
BADPEER="$LAB_SRC/badpeer.py"

node_start alpha A Alice
node_start beta B Bob
expect_event A "event=user computer=B connected=true" 30
expect_event B "event=user computer=A connected=true" 30

out="$LAB_DIR/impostor.out"
lab_exec gamma python3 "$BADPEER" impostor 10.77.1.10 B A 12 > "$out" 2>&1 &
impostor=$!
for ((i = 0; i < 50; i++)); do grep -q introduced "$out" && break; sleep 0.1; done
sleep 1
event_mark A
node_cmd A "send B 0 only for bob"
expect_event B "event=message computer=A text='only for bob'" 20 "A's message reaches the real B"
wait "$impostor"
grep -q '^got only for bob' "$out" && lab_fail "the impostor received A's message: $(cat "$out")" A
grep -q "refused 10.77.1.12 as B" "$LAB_DIR/A.stderr" ||
    lab_fail "A did not log the refused claim: $(tail -n 5 "$LAB_DIR/A.stderr")" A
[ "$(event_count A 'event=left computer=B')" = 0 ] || lab_fail "A took the real B for gone" A
lab_pass "a third host that claims B's name is refused and logged; B keeps his messages"

# A real move: B ends and starts again at another address.
node_stop B
expect_event A "event=left computer=B" 30
node_start delta B Bob
expect_event A "event=user computer=B connected=true" 30
event_mark B
node_cmd A "send B 0 at the new desk"
expect_event B "event=message computer=A text='at the new desk'" 20 "after a move to another address B gets A's messages there"
