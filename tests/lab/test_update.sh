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
#
# The programs run as on a desktop: the runtime directory ($XDG_RUNTIME_DIR, where the
# messenger's channel lives) is not the temporary directory, the update path is a read-only
# share, and when the test runs as root the programs run as an ordinary user (nobody).
# Exit codes: 0 pass, 1 fail, 77 skipped.
set -uo pipefail

# --- private namespaces ------------------------------------------------------------------------
# The messenger may start its network: it runs where nothing leads outside. The mount namespace
# lets the test write-protect single files with read-only bind mounts (also against root); the
# PID namespace ends every program started here together with the test.
if [ -z "${QM_UPDATE_TEST_INNER:-}" ]; then
    ns=(unshare --net --mount --pid --fork --kill-child --propagation private --mount-proc)
    if [ "$(id -u)" -eq 0 ]; then
        export QM_UPDATE_TEST_AS_USER=1 # real root: the programs can run as another user
    else
        ns=(unshare --map-root-user "${ns[@]:1}")
    fi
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
chmod 755 "$ROOT"
# Who runs the programs: an ordinary user when the test is root, else the test's own user.
AS_USER=()
if [ -n "${QM_UPDATE_TEST_AS_USER:-}" ] && command -v setpriv >/dev/null; then
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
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
    mkdir -p "$APP" "$HOMEDIR" "$PUB" "$DIR/tmp" "$DIR/run" "$DIR/xdg" "$DIR/user"
    chmod 700 "$DIR/tmp" "$DIR/run"
    : >"$BOX"
    cp "$QUILLMERE" "$QMUPDATE" "$APP/" && set_version "$APP/quillmere" "$2" && set_version "$APP/qmupdate" "$2"
    if [ "$3" != none ]; then
        cp "$QUILLMERE" "$QMUPDATE" "$PUB/" && set_version "$PUB/quillmere" "$3" && set_version "$PUB/qmupdate" "$3"
    fi
    printf '[Update]\nPath=%s/\nUpOnStart=1\n' "$PUB" >"$CONF"
    ANSWERS=yes
    set_env
}
# Hands the installation to the user who runs the programs (the share stays the
# administrator's) and makes the share read-only.
as_user_world() {
    [ ${#AS_USER[@]} -eq 0 ] || chown -R 65534:65534 "$APP" "$HOMEDIR" "$BOX" "$DIR/tmp" "$DIR/run" "$DIR/xdg" "$DIR/user"
    ro_bind "$PUB" || fail "could not make the update path read-only"
}
# Background jobs start env directly (not a shell function), so that $! is the program itself
# (setpriv and env both execute it in their own place).
run_env() { "${AS_USER[@]}" env "${ENVV[@]}" "$@"; }
set_env() {
    ENVV=(QT_QPA_PLATFORM=offscreen QUILLMERE_TEST=1 QUILLMERE_TEST_BOXLOG="$BOX"
          QUILLMERE_TEST_ANSWERS="$ANSWERS" QUILLMERE_HOME="$HOMEDIR" QUILLMERE_USER_NAME="$USERNAME"
          QUILLMERE_COMPUTER_NAME=UPDPC TMPDIR="$DIR/tmp" XDG_CONFIG_HOME="$DIR/xdg"
          XDG_RUNTIME_DIR="$DIR/run" HOME="$DIR/user")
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
channel() { echo "$DIR/run/QuillmereApp-$USERNAME-$(printf %s "$HOMEDIR" | sha1sum | cut -c1-12)"; }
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
start_messenger() { "${AS_USER[@]}" env "${ENVV[@]}" "$APP/quillmere" >>"$DIR/quillmere.out" 2>&1 & MESSENGER=$!; }
boxes_matching() { grep -cF -- "$1" "$BOX"; }
expect_box() { # TEXT-FRAGMENT [COUNT]
    local n
    n=$(boxes_matching "$1")
    [ "$n" -eq "${2:-1}" ] || fail "expected ${2:-1} box(es) with \"$1\", saw $n"
}
ro_bind() { mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1"; }
# A "messenger" that is a copy of sleep carrying the old version's record: it runs from the
# program file but never answers the channel and ends only when killed.
start_fake_messenger() {
    cp "$(command -v sleep)" "$APP/quillmere"
    head -c 100 /dev/zero >>"$APP/quillmere"
    printf 'QMVERSIONRECORD1' >>"$APP/quillmere"
    printf "$(le16 3)$(le16 4)$(le16 0)$(le16 0)" >>"$APP/quillmere"
    as_user_world
    "${AS_USER[@]}" "$APP/quillmere" 600 &
    FAKE=$!
}
# A working program is in place: the old one or the new one, whole and executable.
program_in_place() {
    [ -x "$APP/quillmere" ] && { cmp -s "$APP/quillmere" "$PUB/quillmere" || cmp -s "$APP/quillmere" "$DIR/old-quillmere"; }
}

ASK="quillmere question: New version of Quillmere has been detected. Do you want update Quillmere now?"
FAILED="quillmere error: Couldn't update Quillmere.\\nCheck for new version at startup was DISABLED."
LATEST="You already have last version of Quillmere.\\n"
LATEST_EN=$LATEST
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
as_user_world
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
[ ${#AS_USER[@]} -eq 0 ] || [ "$(stat -c %u "/proc/$NEWPID")" = 65534 ] || fail "the messenger does not run as the ordinary user"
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
    as_user_world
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
as_user_world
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
# The fake messenger never answers the channel, so qmupdate waits for its process.
setup twice $OLD $NEW
start_fake_messenger
printf '[Update]\nPath=%s/\nhWnd=%s\n' "$PUB" "$FAKE" >"$CONF"
"${AS_USER[@]}" env "${ENVV[@]}" "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 &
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
as_user_world
ro_bind "$APP/quillmere" || fail "could not pin the old program"
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "qmupdate failed"
expect_box "qmupdate error: Couldn't rename file $APP/quillmere to $APP/quillmere-old. The old version stays in place."
expect_box "Update finished" 0
umount -l "$APP/quillmere"
[ "$(version_of "$APP/quillmere")" = $OLD ] || fail "the old program is not in place"
[ ! -e "$APP/quillmere-old" ] && [ -z "$(find "$APP" -name '.*.update')" ] || fail "leftovers: $(ls -A "$APP")"
pass "a program that cannot be renamed stays in place and the user is told"


# === 6. A messenger that does not end: nothing is replaced, and the user is told ==================
setup refuse $OLD $NEW
start_fake_messenger
cp "$APP/quillmere" "$DIR/old-quillmere"
printf '[Update]\nPath=%s/\nhWnd=%s\n' "$PUB" "$FAKE" >"$CONF"
ENVV+=(QUILLMERE_TEST_QUIT_WAIT_MS=2000)
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "qmupdate failed"
expect_box "qmupdate error: Quillmere did not end, so nothing was replaced. Close Quillmere and start the update again."
expect_box "Update finished" 0
alive "$FAKE" || fail "the messenger that did not end was stopped after all"
cmp -s "$APP/quillmere" "$DIR/old-quillmere" || fail "the program of the running messenger was replaced"
[ ! -e "$APP/quillmere-old" ] && [ -z "$(find "$APP" -name '.*.update')" ] || fail "leftovers: $(ls -A "$APP")"
kill "$FAKE"
wait "$FAKE" 2>/dev/null
pass "a messenger that does not end within the bound: nothing replaced, the user is told, no \"finished\""

# === 7. qmupdate killed between its steps: a working program is in place at every point ==========
# qmupdate names each point between two file steps in a log and stands still at the chosen one;
# there it is killed. The next run then completes the update or finds it done.
for point in fetched exchanged renamed copied; do
    setup "kill-$point" $OLD $NEW
    as_user_world
    cp "$APP/quillmere" "$DIR/old-quillmere"
    STEPS=$DIR/steps.log
    : >"$STEPS"
    [ ${#AS_USER[@]} -eq 0 ] || chown 65534:65534 "$STEPS"
    "${AS_USER[@]}" env "${ENVV[@]}" QUILLMERE_TEST_STEPLOG="$STEPS" QUILLMERE_TEST_HOLD_AT="$point" \
        "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 &
    UPDATER=$!
    wait_for "qmupdate to reach \"$point\"" grep -qx "$point" "$STEPS"
    program_in_place || fail "no working program at \"$point\": $(ls -lA "$APP")"
    kill -KILL "$UPDATER"
    wait "$UPDATER" 2>/dev/null
    program_in_place || fail "no working program after a kill at \"$point\": $(ls -lA "$APP")"
    run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "the next qmupdate failed"
    cmp -s "$PUB/quillmere" "$APP/quillmere" || fail "after a kill at \"$point\" the next run did not put the new program in place"
    [ -z "$(find "$APP" -name '.*.update')" ] || fail "staged files left after the next run: $(ls -A "$APP")"
    if [ "$(boxes_matching "$DONE")" -eq 1 ]; then
        wait_for "the started messenger" bash -c "[ -n \"\$(sed -n 's/^hWnd=//p' '$CONF')\" ]"
        quit_messenger "$(conf_value hWnd)"
    else
        expect_box "qmupdate information: $LATEST_EN"
    fi
done
pass "qmupdate killed after fetching, after the exchange, after naming the old program and after the modules: a working program in place every time, the next run completes"

# === 8. The lock cannot be taken: qmupdate does not run ==========================================
setup lock $OLD $NEW
as_user_world
cp "$APP/quillmere" "$DIR/old-quillmere"
ro_bind "$HOMEDIR" || fail "could not write-protect the settings folder"
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 && fail "qmupdate reported success without its lock"
expect_box "qmupdate error: Couldn't take the lock $HOMEDIR/QMUpdater.lock, so nothing was updated."
expect_box "Update finished" 0
umount -l "$HOMEDIR"
cmp -s "$APP/quillmere" "$DIR/old-quillmere" && [ ! -e "$APP/quillmere-old" ] || fail "files changed without the lock"
pass "a lock that cannot be taken (read-only settings folder): nothing runs, the user is told"

# === 9. The new program does not start: the old one is put back and runs again ===================
setup nostart $OLD $NEW
# The published file carries the new version's record but is nothing the system can run.
{ head -c 300 /dev/zero; printf 'QMVERSIONRECORD1'; printf "$(le16 3)$(le16 10)$(le16 0)$(le16 0)"; } >"$PUB/quillmere"
printf '[Update]\nPath=%s/\nUpOnStart=0\n' "$PUB" >"$CONF"
as_user_world
cp "$APP/quillmere" "$DIR/old-quillmere"
run_env "$APP/qmupdate" >>"$DIR/qmupdate.out" 2>&1 || fail "qmupdate failed"
expect_box "qmupdate error: Couldn't start $APP/quillmere. The old version was put back in place."
expect_box "Update finished" 0
cmp -s "$APP/quillmere" "$DIR/old-quillmere" || fail "the old program is not back in place"
wait_for "the old messenger to run again" bash -c "[ -n \"\$(sed -n 's/^hWnd=//p' '$CONF')\" ]"
NEWPID=$(conf_value hWnd)
[ "$(readlink -f "/proc/$NEWPID/exe")" = "$APP/quillmere" ] || fail "the messenger running again is not $APP/quillmere"
quit_messenger "$NEWPID"
pass "a new program that does not start: the old one is back in place and running, no \"finished\""

exit 0
