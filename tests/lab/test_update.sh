#!/usr/bin/env bash
# The update from end to end, with the real programs: a messenger finds a newer version on the
# update path, the user (scripted) accepts, qmupdate closes the messenger, keeps the old program
# as quillmere-old, puts the new one in place with the language modules and starts it.
#
# Two versions come from one build: the built quillmere and qmupdate are copied and the eight
# version bytes after the record's marker are patched in each copy (3.4.0.0 plays the old
# version, 3.10.0.0 the new one). That is what the record format is for: one marker, then
# major, minor, patch and build as little-endian 16-bit numbers.
#
# Message boxes are answered through the test hook (QUILLMERE_TEST=1 with
# QUILLMERE_TEST_ANSWERS and QUILLMERE_TEST_BOXLOG, see docs/update.md).
# Exit codes: 0 pass, 1 fail, 77 skipped.
set -uo pipefail

# --- private namespaces ------------------------------------------------------------------------
# The messenger may start its network: it runs where nothing leads outside. The mount namespace
# lets the test write-protect single files with read-only bind mounts (also against root); the
# PID namespace ends every program started here together with the test.
if [ -z "${QM_UPDATE_TEST_INNER:-}" ]; then
    ns=(unshare --net --mount --pid --fork --kill-child --propagation private --mount-proc)
    [ "$(id -u)" -eq 0 ] || ns=(unshare --map-root-user "${ns[@]:1}")
    if ! command -v unshare >/dev/null || ! "${ns[@]}" true 2>/dev/null; then
        echo "update test skipped: cannot make private network, mount and PID namespaces here"
        exit 77
    fi
    export QM_UPDATE_TEST_INNER=1
    exec "${ns[@]}" -- bash "$(readlink -f "$0")" "$@"
fi
ip link set lo up 2>/dev/null

if [ "${QM_WITH_GUI:-1}" != "1" ]; then
    echo "update test skipped: the build has no windows (QM_WITH_GUI=OFF), so no quillmere or qmupdate"
    exit 77
fi
BUILD=${QM_BUILD_DIR:-}
QUILLMERE=$BUILD/src/ui/quillmere
QMUPDATE=$BUILD/src/updater/qmupdate
if [ -z "$BUILD" ] || [ ! -x "$QUILLMERE" ] || [ ! -x "$QMUPDATE" ]; then
    echo "FAIL: quillmere or qmupdate not built (QM_BUILD_DIR=$BUILD)"
    exit 1
fi
command -v python3 >/dev/null || { echo "update test skipped: python3 is not installed"; exit 77; }
export LC_ALL=C

ROOT=$(mktemp -d /tmp/qm-update.XXXXXX)
cleanup() {
    local m
    for m in $(awk -v r="$ROOT" 'index($2, r) == 1 {print $2}' /proc/mounts | sort -r); do umount -l "$m"; done
    rm -rf "$ROOT"
}
trap cleanup EXIT
OLD=3.4.0.0
NEW=3.10.0.0

fail() {
    echo "FAIL: $*"
    [ -n "${BOX:-}" ] && [ -s "$BOX" ] && { echo "  boxes shown:"; sed 's/^/    /' "$BOX"; }
    local out
    for out in "${DIR:-/nonexistent}"/*.out; do
        [ -s "$out" ] && { echo "  $(basename "$out"):"; tail -n 20 "$out" | sed 's/^/    /'; }
    done
    exit 1
}
pass() { echo "PASS: $*"; }

# --- version records ---------------------------------------------------------------------------
record_offset() { # the byte offset of the one marker in FILE
    local offs
    mapfile -t offs < <(grep -obUaF QMVERSIONRECORD1 "$1" | cut -d: -f1)
    [ ${#offs[@]} -eq 1 ] || fail "$1 carries ${#offs[@]} version markers, not one"
    echo "${offs[0]}"
}
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
set_version() { # FILE a.b.c.d
    local o a b c d
    o=$(record_offset "$1") || exit 1
    IFS=. read -r a b c d <<<"$2"
    printf "$(le16 "$a")$(le16 "$b")$(le16 "$c")$(le16 "$d")" |
        dd of="$1" bs=1 seek=$((o + 16)) conv=notrunc status=none
}
version_of() { # FILE -> a.b.c.d
    local o
    o=$(record_offset "$1") || exit 1
    od -An -tu2 --endian=little -j $((o + 16)) -N8 "$1" | awk '{print $1"."$2"."$3"."$4}'
}
high_of() { local a b c d; IFS=. read -r a b c d <<<"$1"; echo $(((a << 16) | b)); }
low_of() { local a b c d; IFS=. read -r a b c d <<<"$1"; echo $(((c << 16) | d)); }

# --- one installation per scenario -------------------------------------------------------------
# $DIR/app: the installed programs; $DIR/home: settings and data (QUILLMERE_HOME); $DIR/pub: the
# update path. Each scenario has its own user name and temporary directory, so channels and
# locks never meet.
setup() { # NAME INSTALLED-VERSION PUBLISHED-VERSION|none
    DIR=$ROOT/$1
    APP=$DIR/app HOMEDIR=$DIR/home PUB=$DIR/pub BOX=$DIR/boxes.log CONF=$DIR/home/Quillmere.conf
    USERNAME=u-$1 # at most 15 characters, as the messenger cuts user names
    mkdir -p "$APP" "$HOMEDIR" "$PUB" "$DIR/tmp" "$DIR/xdg"
    chmod 700 "$DIR/tmp"
    : >"$BOX"
    cp "$QUILLMERE" "$QMUPDATE" "$APP/" && set_version "$APP/quillmere" "$2" && set_version "$APP/qmupdate" "$2"
    if [ "$3" != none ]; then
        cp "$QUILLMERE" "$QMUPDATE" "$PUB/" && set_version "$PUB/quillmere" "$3" && set_version "$PUB/qmupdate" "$3"
    fi
    printf '[Update]\nPath=%s/\nUpOnStart=1\n' "$PUB" >"$CONF"
    ANSWERS=yes
    set_env
}
# Background jobs start env directly (not a shell function), so that $! is the program itself.
run_env() { env "${ENVV[@]}" "$@"; }
set_env() {
    ENVV=(QT_QPA_PLATFORM=offscreen QUILLMERE_TEST=1 QUILLMERE_TEST_BOXLOG="$BOX"
          QUILLMERE_TEST_ANSWERS="$ANSWERS" QUILLMERE_HOME="$HOMEDIR" QUILLMERE_USER_NAME="$USERNAME"
          QUILLMERE_COMPUTER_NAME=UPDPC TMPDIR="$DIR/tmp" XDG_CONFIG_HOME="$DIR/xdg"
          XDG_RUNTIME_DIR="$DIR/tmp")
}
conf_value() { sed -n "s/^$1=//p" "$CONF" | tail -n 1; }

# --- processes ---------------------------------------------------------------------------------
alive() { # PID: running (an ended process not yet reaped counts as gone)
    [ -r "/proc/$1/stat" ] || return 1
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}
# Polls CMD until it holds; the bound only keeps a broken program from hanging the suite.
wait_for() { # DESCRIPTION CMD...
    local what=$1 i
    shift
    for ((i = 0; i < 900; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    fail "gave up waiting for: $what"
}
not() { ! "$@"; }
channel() { echo "$DIR/tmp/QuillmereApp-$USERNAME-$(printf %s "$HOMEDIR" | sha1sum | cut -c1-12)"; }
# Asks the messenger to quit through its channel, as qmupdate does, and waits until it ended.
# A request is served only by the event loop, so everything the messenger does at start (the
# update check included) is done before it quits.
quit_messenger() { # PID
    wait_for "the messenger's channel" test -S "$(channel)"
    python3 - "$(channel)" <<'PY' || fail "could not ask the messenger to quit"
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(b"QUIT\n")
s.close()
PY
    wait_for "the messenger to end" not alive "$1"
    wait "$1" 2>/dev/null
}
start_messenger() { env "${ENVV[@]}" "$APP/quillmere" >>"$DIR/quillmere.out" 2>&1 & MESSENGER=$!; }
boxes_matching() { grep -cF -- "$1" "$BOX"; }
expect_box() { # TEXT-FRAGMENT [COUNT]
    local n
    n=$(boxes_matching "$1")
    [ "$n" -eq "${2:-1}" ] || fail "expected ${2:-1} box(es) with \"$1\", saw $n"
}
ro_bind() { mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1"; }

ASK="quillmere question: New version of Quillmere has been detected. Do you want update Quillmere now?"
FAILED="quillmere error: Couldn't update Quillmere.\\nCheck for new version at startup was DISABLED."
LATEST="You already have last version of Quillmere.\\n"
DONE="qmupdate information: Update finished. Now you have the latest version of Quillmere.\\nOld version was renamed to quillmere-old"

# === 1. A newer version is accepted, installed and started =======================================
# The update path is stored without its trailing slash; three language modules are published,
# one of which is write-protected here.
setup accept $OLD $NEW
# (Autostart is on because this user asked for it; nothing is written without.)
printf '[Update]\nPath=%s\nUpOnStart=1\n\n[General%%20setting]\nAutoload=1\n' "$PUB" >"$CONF"
for m in LangDEU LangFRA LangRUS; do echo "module $m, new" >"$PUB/$m.qm"; done
echo "not a module" >"$PUB/LangLONG.qm" # four letters: not a language module
echo "module LangFRA, protected" >"$APP/LangFRA.qm"
ro_bind "$APP/LangFRA.qm" || fail "could not write-protect a file with a read-only bind mount"
start_messenger
OLDPID=$MESSENGER
wait_for "qmupdate to finish" grep -qF "$DONE" "$BOX"
wait_for "the old messenger to end" not alive "$OLDPID"
wait "$OLDPID" 2>/dev/null
expect_box "$ASK -> yes"
[ "$(version_of "$APP/quillmere-old")" = $OLD ] || fail "quillmere-old is not the old version"
cmp -s "$PUB/quillmere" "$APP/quillmere" || fail "the new program is not in place"
[ -x "$APP/quillmere" ] || fail "the new program is not executable"
cmp -s "$PUB/qmupdate" "$APP/qmupdate" || fail "the published qmupdate was not copied beside the messenger"
[ -z "$(find "$APP" -name '.*.update')" ] || fail "staged files were left behind: $(ls -A "$APP")"
[ "$(conf_value VerH)" = "$(high_of $NEW)" ] && [ "$(conf_value VerL)" = "$(low_of $NEW)" ] ||
    fail "the accepted version was not recorded (VerH=$(conf_value VerH) VerL=$(conf_value VerL))"
cmp -s "$PUB/LangDEU.qm" "$APP/LangDEU.qm" && cmp -s "$PUB/LangRUS.qm" "$APP/LangRUS.qm" ||
    fail "the writable language modules were not copied"
grep -q protected "$APP/LangFRA.qm" || fail "the write-protected module was changed"
[ ! -e "$APP/LangLONG.qm" ] || fail "a file that is no language module was copied"
expect_box "qmupdate exclamation: Couldn't copy file from $PUB/LangFRA.qm to $APP/LangFRA.qm"
expect_box "Couldn't copy file" 1
# The new messenger runs from the new file and sees itself as the new version: with the
# accepted version recorded, an old one would report a failed update.
wait_for "the new messenger to publish itself" bash -c "p=\$(sed -n 's/^hWnd=//p' '$CONF'); [ -n \"\$p\" ] && [ \"\$p\" != $OLDPID ]"
NEWPID=$(conf_value hWnd)
alive "$NEWPID" || fail "the new messenger is not running"
[ "$(readlink -f "/proc/$NEWPID/exe")" = "$APP/quillmere" ] || fail "the running messenger is not $APP/quillmere"
quit_messenger "$NEWPID"
expect_box "$ASK" 1
expect_box "Couldn't update Quillmere" 0
[ "$(conf_value UpOnStart)" = 1 ] || fail "the check at start was switched off"
grep -qF "Exec=env \"QUILLMERE_HOME=$HOMEDIR\" \"$APP/quillmere\"" "$DIR/xdg/autostart/quillmere.desktop" ||
    fail "no autostart entry for the messenger"
umount -l "$APP/LangFRA.qm"
pass "accepted update: old kept as quillmere-old, new one installed and running, modules copied, protected one reported"

# === 2. Nothing newer published: nothing happens at start =========================================
for published in $NEW $OLD; do
    setup "same${published//./}" $NEW "$published"
    start_messenger
    quit_messenger "$MESSENGER"
    [ ! -s "$BOX" ] || fail "boxes at start with $published published over $NEW"
    [ ! -e "$APP/quillmere-old" ] && [ "$(version_of "$APP/quillmere")" = $NEW ] || fail "files changed"
    [ -z "$(conf_value VerH)" ] || fail "a version was recorded"
done
# Asked directly, the update program says that there is nothing newer and changes nothing, in
# the language chosen for the messenger when the shipped module is built.
GERMAN=$BUILD/src/ui/LangDEU.qm
if [ -f "$GERMAN" ]; then
    cp "$GERMAN" "$APP/"
    printf '[General%%20setting]\nLangS=LangDEU.qm\n' >>"$CONF"
    LATEST="Sie haben bereits die neueste Version von Quillmere.\\n"
fi
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "qmupdate failed"
expect_box "qmupdate information: $LATEST"
[ "$(version_of "$APP/quillmere")" = $NEW ] && [ ! -e "$APP/quillmere-old" ] || fail "qmupdate changed files"
pass "published version equal or older (3.4 against 3.10): no boxes at start, qmupdate reports no newer version in the chosen language"

# === 3. The new program cannot be fetched, then the next start reports the failed update ========
setup failed $OLD $NEW
ro_bind "$APP" || fail "could not write-protect the program directory"
start_messenger
wait_for "qmupdate to give up" grep -qF "qmupdate error: Couldn't copy file from $PUB/quillmere to $APP/quillmere" "$BOX"
wait_for "qmupdate to end" not pgrep -f "$APP/qmupdate"
alive "$MESSENGER" || fail "the messenger was shut down although the new program could not be fetched"
[ "$(version_of "$APP/quillmere")" = $OLD ] && [ ! -e "$APP/quillmere-old" ] || fail "files changed"
quit_messenger "$MESSENGER"
umount -l "$APP"
: >"$BOX"
start_messenger
quit_messenger "$MESSENGER"
expect_box "$FAILED"
expect_box "quillmere question" 0
[ "$(conf_value UpOnStart)" = 0 ] || fail "the check at start was not switched off"
[ "$(conf_value VerH)" = "$(high_of $OLD)" ] && [ "$(conf_value VerL)" = "$(low_of $OLD)" ] ||
    fail "the recorded version is not back at the running one"
: >"$BOX"
start_messenger
quit_messenger "$MESSENGER"
[ ! -s "$BOX" ] || fail "boxes at start with the check switched off"
pass "failed fetch leaves everything running and in place; next start reports it and switches the check off"

# === 4. One update program at a time; a messenger that does not listen is waited for ============
# The "messenger" is a copy of sleep carrying the old version's record: it runs from the program
# file but never answers the channel, so qmupdate waits for its process.
setup twice $OLD $NEW
cp "$(command -v sleep)" "$APP/quillmere"
head -c 100 /dev/zero >>"$APP/quillmere"
printf 'QMVERSIONRECORD1' >>"$APP/quillmere"
printf "$(le16 3)$(le16 4)$(le16 0)$(le16 0)" >>"$APP/quillmere"
"$APP/quillmere" 600 &
FAKE=$!
printf '[Update]\nPath=%s/\nhWnd=%s\n' "$PUB" "$FAKE" >"$CONF"
env "${ENVV[@]}" "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 &
FIRST=$!
wait_for "the first qmupdate to take its lock" test -e "$HOMEDIR/QMUpdater.lock"
wait_for "the first qmupdate to stage the new program" test -e "$APP/.quillmere.update"
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "the second qmupdate failed"
alive "$FIRST" || fail "the first qmupdate ended before the waited-for messenger did"
[ ! -s "$BOX" ] || fail "the second qmupdate showed something"
kill "$FAKE"
wait "$FAKE" 2>/dev/null
wait "$FIRST" || fail "the first qmupdate failed"
expect_box "$DONE"
cmp -s "$PUB/quillmere" "$APP/quillmere" || fail "the new program is not in place"
[ "$(version_of "$APP/quillmere-old")" = $OLD ] || fail "quillmere-old is not the old program"
wait_for "the started messenger" bash -c "p=\$(sed -n 's/^hWnd=//p' '$CONF'); [ -n \"\$p\" ] && [ \"\$p\" != $FAKE ]"
quit_messenger "$(conf_value hWnd)"
pass "a second qmupdate ends at once; the first waits for the messenger's process, then updates"

# === 5. The old program cannot be renamed: bounded retries, then a clear message ==================
setup rename $OLD $NEW
ro_bind "$APP/quillmere" || fail "could not pin the old program"
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "qmupdate failed"
expect_box "qmupdate error: Couldn't rename file $APP/quillmere to $APP/quillmere-old. The old version stays in place."
expect_box "Update finished" 0
umount -l "$APP/quillmere"
[ "$(version_of "$APP/quillmere")" = $OLD ] || fail "the old program is not in place"
[ ! -e "$APP/quillmere-old" ] && [ -z "$(find "$APP" -name '.*.update')" ] || fail "leftovers: $(ls -A "$APP")"
pass "a program that cannot be renamed stays in place and the user is told"

exit 0
