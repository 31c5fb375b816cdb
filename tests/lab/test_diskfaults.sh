#!/usr/bin/env bash
# Faults of disks and files under a running copy A, whose home (message database, message log)
# lies on a 3 MiB file system of its own:
# - the disk full: a message for a user who is off line is refused and said so, never reported as
#   kept; messages to and from users on line still go; a kept message whose recipient comes on
#   line while the disk is full goes once there is room again, once; a message on a connection
#   that breaks while the disk is full is kept in memory and delivered after all; the message log
#   holds only whole entries; everything works again once there is room;
# - QMMail.db made read-only (the open file keeps working); deleted with its log files: what it
#   held and what came since is written back to its place; truncated: refusals are said;
# - the update folder (host list, shared groups) unmounted and removed while A runs, and back.
set -u
export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-240}
source "$(dirname "$0")/lib.sh"

lab_init
lab_second_net
lab_host alpha 10.77.1.10   # A, the copy under test
lab_host beta 10.77.1.11    # B, whom A keeps messages for
lab_host gamma 10.77.1.12   # C, always on line
lab_host delta 10.77.2.20   # D on the other net: found only through the host list

home=$(node_home A)
lab_small_fs "$home" 3m
db="$home/QMMail.db"
upd="$LAB_DIR/update"
lab_small_fs "$upd" 1m

# The update folder: the host list naming D, the administrator's groups with C in them. (Not B: a
# member of a group counts as present, and a message to him would not be kept but sent by datagram.)
write_update_folder() {
    printf '10.77.2.20\n' > "$upd/QMiplist.cfg"
    python3 - "$upd/QMGroups.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS Tree (Deep INTEGER, RootName TEXT, Data TEXT)")
db.execute("DELETE FROM Tree")
db.executemany("INSERT INTO Tree VALUES (?, ?, ?)", [(0, "Team", None), (1, "Carl", "C"), (1, "Dora", "D")])
db.commit()
EOF
}
write_update_folder
node_setting A Update Path "$upd/"
node_setting A Logs MailLog 1
node_admin D QMiplist.cfg 10.77.1.10

# The rows of Suspend / Messages as another program reads them.
rows() { python3 -c '
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True, timeout=10)
print("|".join(r[0] for r in db.execute(sys.argv[2])))' "$db" "$1"; }
count() { event_count "$@"; }
# fill_disk: A's disk full to the last byte, and the room its database has in its log file used up
# by messages for Z, who never comes: big ones, then small ones until even those are refused.
long=$(printf 'z%.0s' $(seq 500))
fill_disk() {
    lab_fill_fs "$home"
    local n
    for n in "300 $long" "100 x"; do
        event_mark A
        node_cmd A "send-burst Z $n"
        expect_event A "event=error text~'of ${n%% *} messages not accepted'" 60
        refused=$((refused + $(event_field text | cut -d' ' -f1)))
    done
}
# send_judged COMPUTER TEXT: a message for later while the disk is full; it counts as refused when
# the user was told so, else as kept (JUDGED: 0 kept, 1 refused).
send_judged() {
    event_mark A
    node_cmd A "send $1 0 $2"
    node_cmd A users
    expect_event A "event=users-end" 30
    if [ "$(count A "event=error text='message not accepted'")" = 1 ]; then
        [ "$(count A "event=notice text~'couldn.t save the message'")" = 1 ] || lab_fail "refused '$2' without telling why" A
        JUDGED=1
    else
        JUDGED=0
    fi
}
refused=0

node_start alpha A Alice
node_start beta B Bob
node_start gamma C Carl
node_start delta D Dora
for c in B C D; do expect_event A "event=user computer=$c status=online" 30; done
lab_pass "A sees B, C, and D through the host list in the update folder"
node_cmd A "send-group Default to the team"
expect_event C "event=message text='to the team'" 30
expect_event D "event=message text='to the team'" 30
lab_pass "the administrator's groups came from the update folder"

# --- the disk full ----------------------------------------------------------------------------
node_stop B
expect_event A "event=left computer=B" 30
event_mark A
node_cmd A "send B 0 kept before"
node_cmd A users
expect_event A "event=users-end" 30
[ "$(count A 'event=error')" = 0 ] || lab_fail "a message for later was refused with room on the disk" A
mark=${LAB_MARK[A]}
fill_disk
LAB_MARK[A]=$mark
[ "$(count A "event=notice text~'couldn.t save the message'")" = "$refused" ] \
    || lab_fail "full disk: $refused messages refused, but the user was not told of each" A
[ "$refused" -gt 0 ] || lab_fail "the full disk refused nothing" A
lab_pass "full disk: $refused messages for later refused, the user told of each"
judged=()
for i in 1 2 3; do send_judged B "judged $i"; judged+=("$JUDGED"); done
refused=$((refused + judged[0] + judged[1] + judged[2]))
event_mark C
node_cmd A "send C 1 to carl while full"
expect_event C "event=message computer=A text='to carl while full'" 30
expect_event A "event=confirmation type=received nick=Carl" 30
node_cmd C "send A 1 to alice while full"
expect_event A "event=message computer=C text='to alice while full'" 30
expect_event C "event=confirmation type=received nick=Alice" 30
lab_pass "full disk: messages to and from users on line still go"

# B comes back while the disk is full: his message can go only once the disk takes the news.
event_mark B
node_start beta B Bob
expect_event A "event=user computer=B status=online" 30
sleep 6
[ "$(count B 'event=message')" = 0 ] || lab_fail "B got a message while its row could not be updated" B
full_at=$SECONDS
lab_unfill_fs "$home"
expect_event B "event=message computer=A text='kept before'" 30 \
    "room again: the message kept for B, who came while the disk was full, goes"
FIGURE_delivered_after=$((SECONDS - full_at))
sleep 11   # two more delivery passes
[ "$(count B "event=message text='kept before'")" = 1 ] || lab_fail "the kept message went more than once" B
for i in 1 2 3; do
    [ "$(count B "event=message text='judged $i'")" = $((1 - judged[i - 1])) ] \
        || lab_fail "'judged $i' was $([ "${judged[i - 1]}" = 1 ] && echo refused || echo kept), but B got it $(count B "event=message text='judged $i'") times" B
done
lab_pass "kept messages went once each; refused ones never"
left=$(rows "SELECT \"Message\" FROM Suspend WHERE \"To\" <> 'Z'")
[ -z "$left" ] || lab_fail "rows left in Suspend: $left" A
event_mark B
node_cmd A "send B 0 with room again"
expect_event B "event=message text='with room again'" 30 "room again: sending and keeping work as before"

# The message log holds only whole entries: a header line (time, sender, recipient) and the text.
python3 - "$home/QMMail.log" <<'EOF' || lab_fail "the message log holds a torn entry"
import re, sys
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\r\n")
assert lines[-1] == "", "the log does not end with a whole line"
head = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t[A-Z]+\t[A-Z*]+$")
for i in range(0, len(lines) - 1, 2):
    assert head.match(lines[i]), "line %d is no entry header: %r" % (i + 1, lines[i][:80])
EOF
lab_pass "the message log holds only whole entries"

# A message on a connection that breaks while the disk is full: it cannot go back into the table
# at that moment, and must not be lost.
fill_disk
lab_link_down beta
event_mark A
event_mark B
node_cmd A "send B 0 in flight"
expect_event A "event=left computer=B" 60 "the connection to B breaks while the disk is full"
lab_unfill_fs "$home"
lab_link_up beta
expect_event B "event=message computer=A text='in flight'" 60 \
    "the message of the broken connection is delivered once B is back"
sleep 6
[ "$(count B "event=message text='in flight'")" = 1 ] || lab_fail "the message of the broken connection went more than once" B

# --- read-only, truncated, deleted ------------------------------------------------------------
node_stop B
expect_event A "event=left computer=B" 30
# Made read-only under the running copy: it writes through the file it has open, as any program
# does, and keeps messages on. (A read-only file at start is the unit tests' part: it needs a user
# that is not root.)
chmod a-w "$db"
event_mark A
node_cmd A "send B 0 kept after read-only"
node_cmd A users
expect_event A "event=users-end" 30
[ "$(count A 'event=error')" = 0 ] || lab_fail "the read-only file made A refuse a message" A
chmod u+w "$db"
lab_pass "made read-only while running: the open file still keeps messages"

rm -f "$db" "$db-wal" "$db-shm"
event_mark A
node_cmd A "send B 0 kept after delete"
sleep 7   # a delivery pass
[ -e "$db" ] || lab_fail "QMMail.db was not written back after it was deleted" A
kept=$(rows "SELECT \"Message\" FROM Suspend WHERE \"To\" <> 'Z' ORDER BY rowid")
[ "$kept" = "kept after read-only|kept after delete" ] || lab_fail "after the delete Suspend holds [$kept]" A
[ -n "$(rows "SELECT \"Message\" FROM Messages WHERE \"Message\" = 'with room again'")" ] \
    || lab_fail "the archive was not written back with the file" A
lab_pass "QMMail.db deleted while running: written back with everything it held and what came since"

# Truncated under the running copy: what it held is gone, but the copy says so and goes on.
truncate -s 0 "$db"
event_mark A
node_cmd A "send B 0 after the truncation"
expect_event A "event=error text='message not accepted'" 30 "truncated: a message for later is refused, not lost unseen"
event_mark C
node_cmd A "send C 0 still talking"
expect_event C "event=message text='still talking'" 30 "truncated: messages to users on line still go"

# --- the update folder goes away --------------------------------------------------------------
# Unmounted and removed: removing the mount point takes the file system away in A's mount
# namespace as well.
umount -l "$upd" && rmdir "$upd" || lab_fail "cannot remove the update folder"
event_mark A
node_cmd A "status away"
node_cmd A users
expect_event A "event=users-end count=2" 30 "update folder gone: A still answers and lists C and D"
event_mark D
node_cmd A "send D 0 without the update folder"
expect_event D "event=message text='without the update folder'" 30
# Back as a plain folder (a file system mounted now would not reach into A's mount namespace,
# which was copied when A started; the folder lies on the lab's own /run, which A shares).
mkdir -p "$upd"
write_update_folder
event_mark D
node_cmd A "status busy"
expect_event D "event=user computer=A status=busy" 30 "update folder back: the host list is read again"

node_alive A || lab_fail "A ended" A
node_stop A
lab_pass "A stops in order"
echo "FIGURE: messages refused while the disk was full = $refused"
echo "FIGURE: seconds from room again to the delivery of the kept message = $FIGURE_delivered_after"
