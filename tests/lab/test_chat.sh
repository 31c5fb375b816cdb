#!/usr/bin/env bash
# The common chat between copies: the first chatter sees the second join and lists him; the
# second sees only his own joining line and lists the first through the answer; lines reach
# every participant and nobody outside the chat; a participant who closes the chat, and one whose
# program ends, leaves the others' lists with one "exited from chat" line. Once more with the
# mailslot transport alone.
set -u
source "$(dirname "$0")/lib.sh"

lab_init
lab_host alpha 10.77.1.10
lab_host beta 10.77.1.11
lab_host gamma 10.77.1.12

# expect_members COMPUTER 'PY_LIST' WHAT: asks the copy for its participants until they are the
# given computer names, in the order shown (30 s at most).
expect_members() {
    local comp=$1 want=$2 i
    for ((i = 0; i < 30; i++)); do
        node_cmd "$comp" "chat members"
        wait_event "$comp" "py:e['event'] == 'chat-members' and e['computers'] == $want" 1 >/dev/null \
            && { lab_pass "$3"; return 0; }
    done
    lab_fail "$3: $comp never listed $want" "$comp"
}

# start_three PREFIX [QMNetwork.cfg line...]: copies PREFIX1 (Ann), PREFIX2 (Bert) and PREFIX3
# (Cleo) on the three hosts, seeing each other, none chatting yet.
start_three() {
    local p=$1 c
    shift
    for c in 1 2 3; do
        [ $# -gt 0 ] && node_admin "$p$c" QMNetwork.cfg "$@"
    done
    node_start alpha "${p}1" Ann
    node_start beta "${p}2" Bert
    node_start gamma "${p}3" Cleo
    for c in 1 2 3; do
        for o in 1 2 3; do
            [ $c = $o ] || expect_event "$p$c" "event=user computer=$p$o status=online" 30
        done
    done
}

# --- both transports ---------------------------------------------------------------------------
start_three P
node_cmd P1 "chat join"
expect_event P1 "event=chat text='Ann joined the chat'" 10 "opening the chat shows the own joining line"

node_cmd P2 "chat join"
expect_event P1 "event=chat text='Bert joined the chat'" 30 "the first chatter sees the second join"
expect_members P1 "['P2']" "the second chatter enters the first one's list"
expect_members P2 "['P1']" "the first chatter enters the second one's list through the answer"
[ "$(event_count P2 'event=chat')" = 1 ] \
    || lab_fail "the second chatter's history holds more than his own joining line" P2
lab_pass "the second chatter's history shows only his own joining line"

node_cmd P2 "chat say hello, is anyone there?"
expect_event P1 "event=chat text='Bert> hello, is anyone there?'" 30 "a line reaches the other participant"
expect_event P2 "event=chat text='Bert> hello, is anyone there?'" 10 "the own line is shown as the own nick, '> ' and the text"
node_cmd P1 "chat say yes"
expect_event P2 "event=chat text='Ann> yes'" 30
[ "$(event_count P1 "event=chat text='Ann> yes'")" = 1 ] || lab_fail "the own line was shown twice" P1

node_cmd P3 "chat join"
expect_event P1 "event=chat text='Cleo joined the chat'" 30
expect_event P2 "event=chat text='Cleo joined the chat'" 30
expect_members P3 "['P1', 'P2']" "a third chatter lists both through their answers"
expect_members P1 "['P2', 'P3']" "the first chatter lists both others, sorted by name"
[ "$(event_count P3 'event=chat')" = 1 ] || lab_fail "the third chatter was shown earlier lines" P3
lab_pass "the third chatter sees none of what was said before"

# Leaving by closing the chat.
event_mark P1
event_mark P3
node_cmd P2 "chat leave"
expect_event P1 "event=chat text='Bert exited from chat'" 30 "closing the chat shows its exit line to the others"
expect_event P3 "event=chat text='Bert exited from chat'" 30
expect_members P1 "['P3']" "the one who closed leaves the list"
node_cmd P1 "chat say after Bert left"
expect_event P3 "event=chat text='Ann> after Bert left'" 30
event_mark P2
node_cmd P2 users
expect_event P2 "event=users-end" 10
[ "$(event_count P2 'event=chat')" = 0 ] || lab_fail "a copy with its chat closed was shown a line" P2
lab_pass "a copy with its chat closed is shown nothing"

# Leaving by ending the program: goodbye and leaving notice both arrive, one exit line.
event_mark P1
node_stop P3
expect_event P1 "event=left computer=P3" 30
[ "$(event_count P1 "event=chat text='Cleo exited from chat'")" = 1 ] \
    || lab_fail "a chatter whose program ended was not shown leaving exactly once" P1
lab_pass "a chatter whose program ends leaves with one exit line"
expect_members P1 "[]" "and leaves the list"

# Who closed the chat can open it again and is greeted as a newcomer.
node_cmd P2 "chat join"
expect_event P1 "event=chat text='Bert joined the chat'" 30
expect_members P1 "['P2']" "a chatter who left can join again"
node_stop P1
node_stop P2

# --- the mailslot transport alone -------------------------------------------------------------
start_three M "Use_sockets=FALSE"
node_cmd M1 "chat join"
expect_event M1 "event=chat text='Ann joined the chat'" 10
node_cmd M2 "chat join"
expect_event M1 "event=chat text='Bert joined the chat'" 30 "mailslots only: a joiner is seen"
expect_members M2 "['M1']" "mailslots only: the answer lists the first chatter"
node_cmd M1 "chat say over mailslots"
expect_event M2 "event=chat text='Ann> over mailslots'" 30 "mailslots only: a line arrives"
node_cmd M2 "chat leave"
expect_event M1 "event=chat text='Bert exited from chat'" 30 "mailslots only: closing is seen"
[ "$(event_count M3 'event=chat')" = 0 ] || lab_fail "mailslots only: a copy outside the chat was shown lines" M3
lab_pass "mailslots only: nothing reaches a copy outside the chat"
