#!/usr/bin/env bash
# File transfer between copies: a file of the largest size arrives byte for byte; a larger one and
# an empty one are never offered; a refusal ends the sender's wait with "Couldn't send"; a host
# that connects to the sender's file port first gets nothing and the real receiver still gets the
# file; an offered name with directory parts is saved by its last part inside the chosen
# directory, without overwriting; a stream announcing 4 GiB is refused without the memory; streams
# longer or shorter than announced, cut in the header, of no length or one byte over the limit
# leave the announced bytes or nothing; a stalled stream times out on both sides.
set -u
source "$(dirname "$0")/lib.sh"

WAIT=6   # WaitConnect_Time: how long a sender waits for its receiver, and either side for the other

lab_init
lab_host alpha 10.77.1.10   # A, sends
lab_host beta 10.77.1.11    # B, receives
lab_host gamma 10.77.1.12   # a host that is no copy: intruder and hostile sender
FILETOOL="$LAB_SRC/filetool.py"
NOT_SENT="Couldn't send a file to the current user!"

for c in A B; do node_admin $c QMNetwork.cfg "WaitConnect_Time=$WAIT"; done
inbox="$LAB_DIR/inbox"
mkdir -p "$inbox" "$LAB_DIR/out"
head -c 5242880 /dev/urandom > "$LAB_DIR/out/limit.bin"
head -c 5242881 /dev/urandom > "$LAB_DIR/out/over.bin"
: > "$LAB_DIR/out/empty.bin"
echo "small" > "$LAB_DIR/out/small.txt"
head -c 300000 /dev/urandom > "$LAB_DIR/out/third.bin"

node_start alpha A Alice
node_start beta B Bob
expect_event A "event=user computer=B status=online connected=true" 30
expect_event B "event=user computer=A status=online connected=true" 30

# The largest file.
node_cmd B "file accept $inbox"
node_cmd A "file send B $LAB_DIR/out/limit.bin"
expect_event B "event=file-offer computer=A nick=Alice name=limit.bin" 30 "the offer names the file and the sender"
expect_event B "event=file-saved path=$inbox/limit.bin bytes=5242880" 60
cmp -s "$LAB_DIR/out/limit.bin" "$inbox/limit.bin" || lab_fail "the saved file differs from the sent one" B
expect_event A "event=file-sent computer=B name=limit.bin bytes=5242880" 30
lab_pass "a file of 5,242,880 bytes arrives byte for byte and the sender reports it sent"

# One byte more, and nothing at all, are refused before any offer. The small file behind them
# goes on the same connection, so once its offer is in, theirs would be too.
event_mark A
event_mark B
node_cmd A "file send B $LAB_DIR/out/over.bin"
expect_event A "event=error reason=too-big text='This file is too big to send.'" 30
expect_event A "event=error reason=too-big text=\"$NOT_SENT\"" 30
node_cmd A "file send B $LAB_DIR/out/empty.bin"
expect_event A "event=error reason=empty text=\"$NOT_SENT\"" 30
node_cmd A "file send B $LAB_DIR/out/small.txt"
expect_event B "event=file-saved path=$inbox/small.txt bytes=6" 30
[ "$(event_count B 'event=file-offer')" = 1 ] || lab_fail "a file that is too big or empty was offered" B
lab_pass "5,242,881 bytes and an empty file are refused before anything is offered"

# A refusal sends nothing back: the sender's wait runs out.
event_mark A
node_cmd B "file refuse"
node_cmd A "file send B $LAB_DIR/out/small.txt"
expect_event B "event=file-offer name=small.txt" 30
expect_event A "event=error reason=no-connection text=\"$NOT_SENT\"" $((WAIT + 30)) \
    "a refused offer ends in \"Couldn't send\" once the wait ran out"

# An intruder connects to A's file port while B thinks about the offer.
event_mark A
event_mark B
node_cmd B "file hold"
node_cmd A "file send B $LAB_DIR/out/third.bin"
expect_event B "event=file-offer name=third.bin" 30
lab_exec gamma python3 "$FILETOOL" connect-read 10.77.1.10 30003 0 0 > "$LAB_DIR/intruder.log" 2>&1
grep -qx "read 0" "$LAB_DIR/intruder.log" || lab_fail "the intruder read bytes: $(cat "$LAB_DIR/intruder.log")" A
node_cmd B "file accept $inbox"
expect_event B "event=file-saved path=$inbox/third.bin bytes=300000" 30
cmp -s "$LAB_DIR/out/third.bin" "$inbox/third.bin" || lab_fail "the file the intruder raced for arrived changed" B
expect_event A "event=file-sent name=third.bin" 30
lab_pass "a third host connecting first gets nothing, and the user still gets the file"

# Hostile senders on gamma. A name that climbs out of the directory, twice.
event_mark B
for i in 1 2; do
    lab_exec gamma python3 "$FILETOOL" fake-sender 10.77.1.11 "../../etc/x" 5 5 10 > "$LAB_DIR/fake.log" 2>&1
    grep -qx "peer-closed" "$LAB_DIR/fake.log" || lab_fail "the fake sender saw no close: $(cat "$LAB_DIR/fake.log")" B
done
expect_event B "event=file-offer computer=FAKE name=x offered=../../etc/x" 30
expect_event B "event=file-saved path=$inbox/x bytes=5" 30
expect_event B "event=file-saved path='$inbox/x (1)' bytes=5" 30
[ ! -e "$LAB_DIR/../etc/x" ] && [ ! -e /run/etc/x ] || lab_fail "a file was written outside the chosen directory" B
lab_pass "an offered \"../../etc/x\" is saved as \"x\" in the chosen directory, and a second one beside it"

# A stream that announces 4 GiB.
event_mark B
lab_exec gamma python3 "$FILETOOL" fake-sender 10.77.1.11 huge.bin 4294967295 1048576 10 > "$LAB_DIR/fake.log" 2>&1
grep -qx "peer-closed" "$LAB_DIR/fake.log" || lab_fail "B kept the 4 GiB stream open: $(cat "$LAB_DIR/fake.log")" B
expect_event B "event=error reason=bad-stream text=\"Couldn't receive the file huge.bin from Mallory\"" 30
[ ! -e "$inbox/huge.bin" ] || lab_fail "a file was left from the refused stream" B
peak=$(awk '/^VmHWM:/ {print $2}' "/proc/${LAB_PID[B]}/status")
[ -n "$peak" ] && [ "$peak" -lt "$(lab_mem_kb 262144)" ] || lab_fail "B's memory peaked at ${peak:-?} kB" B
lab_pass "a stream announcing 4 GiB is refused without taking the memory (peak ${peak} kB)"

# Streams that lie about their length. Longer than announced: the file is the announced bytes.
event_mark B
lab_exec gamma python3 "$FILETOOL" fake-sender 10.77.1.11 longer.bin 100 5000 10 > "$LAB_DIR/fake.log" 2>&1
expect_event B "event=file-saved path=$inbox/longer.bin bytes=100" 30
python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read() != bytes((i * 13) & 0xFF for i in range(100)))' \
    "$inbox/longer.bin" || lab_fail "the file from a stream longer than announced is not its first 100 bytes" B
lab_pass "a stream longer than announced gives a file of the announced bytes"
# Shorter than announced and closed, closed inside the header, announcing nothing, one byte over
# the limit, the limit with a fifth of it: refused, and no file left behind.
lies=0
while read -r name length send hold cut reason; do
    event_mark B
    lab_exec gamma python3 "$FILETOOL" fake-sender 10.77.1.11 "$name" "$length" "$send" "$hold" \
        ${cut/-/} < /dev/null > "$LAB_DIR/fake.log" 2>&1
    grep -qx connected "$LAB_DIR/fake.log" || lab_fail "$name: B did not connect: $(cat "$LAB_DIR/fake.log")" B
    expect_event B "event=error reason=$reason text=\"Couldn't receive the file $name from Mallory\"" 30
    [ ! -e "$inbox/$name" ] || lab_fail "$name: a file was left from a stream that lied about its length" B
    lies=$((lies + 1))
done <<'EOF'
short.bin 1000 10 0 - broken
header.bin 1000 0 0 2 broken
zero.bin 0 0 5 - bad-stream
over.bin 5242881 1000 5 - bad-stream
limit-short.bin 5242880 1048576 0 - broken
EOF
echo "FIGURE: file streams lying about their length = $((lies + 1))"
lab_pass "streams shorter than announced, cut in the header, of no length or over the limit leave nothing"

# Stalls: the sender stops in the middle of the bytes...
event_mark B
lab_exec gamma python3 "$FILETOOL" fake-sender 10.77.1.11 stall.bin 1000 10 $((WAIT + 30)) > "$LAB_DIR/fake.log" 2>&1
grep -qx "peer-closed" "$LAB_DIR/fake.log" || lab_fail "B did not give up on the stalled sender: $(cat "$LAB_DIR/fake.log")" B
expect_event B "event=error reason=stalled text=\"Couldn't receive the file stall.bin from Mallory\"" 30
[ ! -e "$inbox/stall.bin" ] || lab_fail "a partial file was left behind" B
lab_pass "the receiver gives up on a sender that stalls"

# ...and a receiver on B's host takes the header, then nothing more.
event_mark A
event_mark B
node_cmd B "file hold"
node_cmd A "file send B $LAB_DIR/out/limit.bin"
expect_event B "event=file-offer name=limit.bin" 30
lab_exec beta python3 "$FILETOOL" connect-read 10.77.1.10 30003 4 $((WAIT + 30)) > "$LAB_DIR/stall.log" 2>&1 &
expect_event A "event=error reason=stalled text=\"$NOT_SENT\"" $((WAIT + 30)) "the sender gives up on a receiver that stalls"
grep -qx "read 4" "$LAB_DIR/stall.log" || lab_fail "the stalling receiver did not get the header: $(cat "$LAB_DIR/stall.log")" A
node_cmd B "file refuse"

node_stop A
node_stop B
lab_pass "both copies stop in order"
