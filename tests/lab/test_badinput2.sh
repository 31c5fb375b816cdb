#!/usr/bin/env bash
# Hostile input, table by table (tests/lab/badpeer.py sends it, from a host that is no copy): every
# length prefix form, honest and lying, cut at every byte, and random bytes on the packet port;
# packets with megabytes, NULs, separators, undefined code-page bytes and oversized fields; mailslot
# datagrams with broken NetBIOS and SMB headers; then floods of presence notices and of mailslot
# messages at 10,000 a second; then hundreds of messages of the largest size. After each table
# the copy V must be up, show exactly what a copy may show, answer "users" and exchange messages
# with the copy T; its memory stays bounded and its archive sound.
# QM_LAB_FULL=1: floods of 60 seconds and 2,000 messages of the largest size.
set -u
full=${QM_LAB_FULL:-}
QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-$([ -n "$full" ] && echo 540 || echo 240)}
source "$(dirname "$0")/lib.sh"
BAD="$LAB_SRC/badpeer.py"
FLOOD_RATE=${QM_FLOOD_RATE:-10000}
FLOOD_SECONDS=${QM_FLOOD_SECONDS:-$([ -n "$full" ] && echo 60 || echo 6)}
BIG_COUNT=${QM_BIG_MESSAGES:-$([ -n "$full" ] && echo 2000 || echo 800)}
PRESENCES=8000   # beyond the bound of "All" by half again
MAX_USERS=5000

lab_init
lab_host alpha 10.77.1.10   # V, the copy under attack
lab_host beta 10.77.1.11    # the attacker
lab_host gamma 10.77.1.12   # T, a well-behaved copy
lab_host delta 10.77.1.13   # U, a copy that starts after the made-up presences

node_start alpha V Vera
node_start gamma T Tom
expect_event V "event=user computer=T status=online connected=true" 30
expect_event T "event=user computer=V status=online connected=true" 30

peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/${LAB_PID[V]}/status"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/${LAB_PID[V]}/status"; }
figure() { echo "FIGURE: $1 = $2"; }
round=0

# still_fine WHAT: V is up, answers "users" with T on his TCP connection, and exchanges a message
# with T both ways.
still_fine() {
    node_alive V || { node_wait_exit V 1; lab_fail "V ended (status $LAB_EXIT_STATUS) after $1" V; }
    round=$((round + 1))
    event_mark V
    event_mark T
    node_cmd V users
    expect_event V "event=user computer=T connected=true" 30
    expect_event V "event=users-end" 30
    node_cmd V "send T 1 check $round"
    expect_event T "event=message computer=V text='check $round'" 30
    expect_event V "event=confirmation type=received nick=Tom" 30
    node_cmd T "send V 0 answer $round"
    expect_event V "event=message computer=T text='answer $round'" 30
    lab_pass "after $1 V answers 'users' and exchanges messages with T"
}

# table WHAT LAST: runs one table of badpeer.py from beta, waits until V showed the table's last
# packet, and checks that V showed what it must and nothing it must not.
table() {
    local what=$1 last=$2 out="$LAB_DIR/$1.json" mark
    event_mark V
    mark=${LAB_MARK[V]}
    lab_exec beta python3 "$BAD" "$what" 10.77.1.10 "$out" > "$LAB_DIR/$what.log" 2>&1 ||
        lab_fail "the $what table did not run through: $(tail -n 5 "$LAB_DIR/$what.log")" V
    figure "$what inputs" "$(awk '/^inputs/ {print $2}' "$LAB_DIR/$what.log")"
    expect_event V "event=message computer=EVIL text~^$last" 60
    sleep 1.5  # one more tick of the queue: what came before the last packet is shown by now
    python3 "$BAD" check "$LAB_DIR/V.events" "$mark" "$out" > "$LAB_DIR/$what.check" ||
        lab_fail "$what: $(grep -v '^messages' "$LAB_DIR/$what.check")" V
    lab_pass "$what: V shows every packet a copy may send and nothing else ($(cat "$LAB_DIR/$what.check"))"
}

# 1. Length prefixes.
table frames fr-last
read -r _ refused _ lies < <(grep '^refused' "$LAB_DIR/frames.log")
[ "$refused" = "$lies" ] || lab_fail "V kept $((lies - refused)) of $lies connections whose length no copy sends" V
lab_pass "V dropped all $lies connections announcing impossible lengths"
figure "frames peak memory kB" "$(peak_kb)"
still_fine "the length prefixes"

# 2. Huge and binary fields.
table fields fd-last
read -r _ dropped _ of < <(grep '^dropped' "$LAB_DIR/fields.log")
[ "$dropped" = "$of" ] || lab_fail "V read a message of megabytes instead of dropping the connection" V
figure "fields peak memory kB" "$(peak_kb)"
still_fine "huge and binary fields"

# 3. Mailslot datagrams.
table mailslot ms-last
figure "mailslot peak memory kB" "$(peak_kb)"
still_fine "broken mailslot datagrams"

# flood WHAT: runs a flood of badpeer.py from beta for FLOOD_SECONDS; a second into it V must
# answer "users" and exchange a message with T, both before the flood is over (it has seconds to
# spare: a copy that serves the flood first answers only after it); its memory must not grow
# with the length of the flood.
flood() {
    local what=$1 before pid
    before=$(rss_kb)
    lab_exec beta python3 "$BAD" "$what" 10.77.1.10 "$FLOOD_RATE" "$FLOOD_SECONDS" > "$LAB_DIR/$what.log" 2>&1 &
    pid=$!
    sleep 1
    node_alive V || lab_fail "V ended in the $what flood" V
    round=$((round + 1))
    event_mark V
    event_mark T
    node_cmd V users
    expect_event V "event=users-end" 30
    node_cmd V "send T 0 through the flood $round"
    node_cmd T "send V 0 through the flood $round"
    expect_event T "event=message computer=V text='through the flood $round'" 30
    expect_event V "event=message computer=T text='through the flood $round'" 30
    kill -0 $pid 2>/dev/null ||
        lab_fail "V answered and exchanged messages only after the $what flood was over" V
    lab_pass "V answers 'users' and exchanges messages with T during the $what flood"
    wait $pid
    figure "$what sent" "$(awk '/^inputs/ {print $2}' "$LAB_DIR/$what.log")"
    figure "$what per second" "$(awk '/^rate/ {print $2}' "$LAB_DIR/$what.log")"
    figure "RSS before the $what flood kB" "$before"
    figure "RSS after the $what flood kB" "$(rss_kb)"
    still_fine "the $what flood"
}

# 4. Floods of presence notices from made-up computers and of messages by mailslot.
flood notices
flood mailslot-flood
[ "$(python3 "$LAB_TOOL" count "$LAB_DIR/T.events" 0 'event=left computer=V')" = 0 ] ||
    lab_fail "T lost V on the way" T
[ "$(python3 "$LAB_TOOL" count "$LAB_DIR/T.events" 0 'event=notice')" = 0 ] ||
    lab_fail "T was told of trouble on the way" T
lab_pass "T kept V all along, without a word of trouble"

# 4b. Presence from more made-up computers than "All" lists: the list stays at its bound and
# keeps T (his connection names him), and a copy U that starts afterwards takes the place of a
# made-up name.
event_mark V
lab_exec beta python3 "$BAD" presences 10.77.1.10 "$PRESENCES" > "$LAB_DIR/presences.log" 2>&1 ||
    lab_fail "the presences did not go out: $(tail -n 3 "$LAB_DIR/presences.log")" V
expect_event V "event=message computer=EVIL text=pf-end" 120
# listed: V answers "users"; leaves the number in $count, the mark before the answer.
listed() {
    event_mark V
    node_cmd V users
    expect_event V "event=users-end" 60
    count=$(event_field count)
}
listed
figure "made-up presences sent" "$(awk '/^inputs/ {print $2}' "$LAB_DIR/presences.log")"
figure "users listed after them" "$count"
[ "$count" = "$MAX_USERS" ] || lab_fail "V lists $count users after $PRESENCES made-up ones, not $MAX_USERS" V
[ "$(event_count V 'event=user computer=T connected=true')" -ge 1 ] || lab_fail "T gave way to made-up names" V
lab_pass "V lists no more than $MAX_USERS users and keeps T"
node_start delta U Uma
expect_event V "event=user computer=U status=online connected=true" 60 "a copy that starts after them is listed"
listed
[ "$count" = "$MAX_USERS" ] && [ "$(event_count V 'event=user computer=U')" -ge 1 ] ||
    lab_fail "after U came: $count users listed, U not among them" V
lab_pass "U took the place of a made-up name"
still_fine "made-up presences"

# 5. Messages of the largest size a frame carries, back to back, more than V keeps waiting: what
# V holds stays bounded while every one of them goes into the archive.
before=$(rss_kb)
event_mark V
lab_exec beta python3 "$BAD" big-messages 10.77.1.10 "$BIG_COUNT" 250000 "$LAB_DIR/big.json" \
    > "$LAB_DIR/big.log" 2>&1 || lab_fail "the big messages did not go out: $(tail -n 3 "$LAB_DIR/big.log")" V
expect_event V "event=message computer=EVIL text=bm-end" 120
grown=$(( $(rss_kb) - before ))
sent_kb=$(( BIG_COUNT * 250000 / 1024 ))
figure "big messages sent" "$BIG_COUNT"
figure "big messages kB sent" "$sent_kb"
figure "RSS growth under big messages kB" "$grown"
# Keeping them all would take twice what was sent (16-bit characters).
[ "$grown" -lt "$sent_kb" ] || lab_fail "V grew by $grown kB under $sent_kb kB of messages: it keeps them all" V
lab_pass "V's memory grew by $grown kB under $sent_kb kB of messages"
still_fine "messages of the largest size"

peak=$(peak_kb)
figure "peak memory kB" "$peak"
[ -n "$peak" ] && [ "$peak" -lt "$(lab_mem_kb 393216)" ] || lab_fail "V's memory peaked at ${peak:-?} kB" V
lab_pass "V's memory stayed bounded (peak $peak kB)"

node_stop V
python3 "$BAD" archive "$(node_home V)/QMMail.db" "$LAB_DIR/frames.json" "$LAB_DIR/fields.json" \
    "$LAB_DIR/mailslot.json" "$LAB_DIR/big.json" > "$LAB_DIR/archive.check" ||
    lab_fail "the archive: $(cat "$LAB_DIR/archive.check")" V
figure "archive rows" "$(awk '/^rows/ {print $2}' "$LAB_DIR/archive.check")"
lab_pass "V's archive is sound and holds every message it took in"
node_start alpha V Vera
expect_event V "event=user computer=T status=online" 30 "V starts again on that archive"
node_stop V
node_stop T
node_stop U
