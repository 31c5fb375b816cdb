#!/usr/bin/env bash
# The window program on real desktops rather than offscreen: on an X server (Xvfb) and on a
# Wayland compositor (weston, headless), each with a tray offered over D-Bus (a StatusNotifier
# watcher and a notification server, tests/lab/traydesktop.py) and no X tray at all. There the
# program shows its icon as a StatusNotifier item with its tip, says nothing about a missing tray,
# and a new message raises a desktop notification with "Open" and "Reply" whose "Open" shows the
# message: on X one held back (NoShowNew), on Wayland one that arrives while the window is hidden. On the compositor without any tray it says once that it stays in the task bar, and
# closing the window minimises it instead of hiding it out of reach.
set -u
[ -x "${QM_BUILD_DIR:-}/src/ui/quillmere" ] || { echo "lab skipped: the window program is not built"; exit 77; }
for tool in Xvfb weston dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "lab skipped: $tool is not installed (scripts/deps.sh --test)"; exit 77; }
done
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null \
    || { echo "lab skipped: python3-dbus / python3-gi are not installed (scripts/deps.sh --test)"; exit 77; }
export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-240}
source "$(dirname "$0")/lib.sh"

lab_init
lab_host alpha 10.77.1.10
lab_host beta 10.77.1.11
desk="$LAB_DIR/desktop"
mkdir -p "$desk" && chmod 700 "$desk"

# The program is started through a wrapper that puts it on the desktop of the current case.
real_gui=$LAB_GUI
LAB_GUI="$LAB_DIR/gui-on-desktop.sh"
cat > "$LAB_GUI" <<WRAP
#!/bin/bash
source "$desk/env"
exec "$real_gui" "\$@"
WRAP
chmod +x "$LAB_GUI"

# An X server and a compositor for the whole scenario; a session bus (with or without the tray
# desktop on it) per case.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x640x24 3> "$desk/xdisplay" 2> "$desk/xvfb.log" &
XDG_RUNTIME_DIR="$desk" weston --backend=headless-backend.so --socket=wl --idle-time=0 \
    > "$desk/weston.log" 2>&1 &
for ((i = 0; i < 100; i++)); do
    [ -s "$desk/xdisplay" ] && [ -S "$desk/wl" ] && break
    sleep 0.1
done
[ -s "$desk/xdisplay" ] || lab_fail "Xvfb did not start: $(tail -n 3 "$desk/xvfb.log")"
[ -S "$desk/wl" ] || lab_fail "weston did not start: $(tail -n 3 "$desk/weston.log")"

case_no=0
# start_case PLATFORM TRAY(yes|no) [NOSHOWNEW]: a fresh session bus, the tray desktop on it when
# asked, and the window program G (NoShowNew 1 unless given) on that platform; the peer B sees it.
start_case() {
    local platform=$1 tray=$2 noshownew=${3:-1}
    case_no=$((case_no + 1))
    bus="unix:path=$desk/bus$case_no"
    dbus-daemon --session --address="$bus" --fork --nopidfile || lab_fail "no session bus"
    desklog="$desk/desktop$case_no.log"
    : > "$desklog"
    if [ "$tray" = yes ]; then
        DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$LAB_SRC/traydesktop.py" --click > "$desklog" 2>&1 &
        for ((i = 0; i < 50; i++)); do grep -q desktop-ready "$desklog" && break; sleep 0.1; done
        grep -q desktop-ready "$desklog" || lab_fail "the tray desktop did not start: $(cat "$desklog")"
    fi
    boxes="$desk/boxes$case_no.log"
    : > "$boxes"
    {
        echo "export DBUS_SESSION_BUS_ADDRESS='$bus' QUILLMERE_TEST_BOXLOG='$boxes'"
        if [ "$platform" = wayland ]; then
            echo "export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY='$desk/wl'; unset DISPLAY"
        else
            echo "export QT_QPA_PLATFORM=xcb DISPLAY=:$(cat "$desk/xdisplay")"
        fi
    } > "$desk/env"
    node_setting G "General setting" NoShowNew "$noshownew"
    gui_start alpha G Gina
    local lib=libQt6XcbQpa
    [ "$platform" = wayland ] && lib=libQt6WaylandClient
    grep -q "$lib" "/proc/${LAB_PID[G]}/maps" || lab_fail "the program did not run on $platform" G
    node_alive B || node_start beta B Boris
    expect_event G "event=user computer=B status=online" 30
}

end_case() {
    node_cmd G "command 57665"
    node_wait_exit G 30 || lab_fail "the window program did not end after Exit" G
    pkill -f "traydesktop.py" 2>/dev/null
    true
}

wait_line() { # FILE PATTERN SECONDS
    local i
    for ((i = 0; i < $3 * 10; i++)); do grep -qE "$2" "$1" && return 0; sleep 0.1; done
    return 1
}

for platform in xcb wayland; do
    how="held back"
    if [ "$platform" = wayland ]; then
        how="arriving while the window is hidden"
        start_case "$platform" yes 0
    else
        start_case "$platform" yes
    fi
    wait_line "$desklog" '^item title=Quillmere status=Active tooltip=.Quillmere - Status: Online. pixmaps=[1-9]' 15 \
        || lab_fail "$platform: no tray item with the program's tip: $(cat "$desklog")"
    lab_pass "$platform: the tray icon is a StatusNotifier item with the tip"
    if [ "$platform" = wayland ]; then
        event_mark G
        node_cmd G "close"
        expect_event G "event=window visible=false" 10 "$platform: closing the window hides it in the tray"
    fi
    event_mark G
    node_cmd B "send G 3 The server room door is open"
    expect_event B "event=confirmation type=received nick=Gina" 30
    wait_line "$desklog" "^notify app='Quillmere' summary='Received new message' body='Boris: The server room door is open' actions=default,open,reply" 20 \
        || lab_fail "$platform: no desktop notification of the message $how: $(cat "$desklog")"
    lab_pass "$platform: the message $how raised a desktop notification with Open and Reply"
    wait_line "$desklog" "^clicked open" 10 || lab_fail "$platform: the notification was not clicked: $(cat "$desklog")"
    expect_event G "event=received-window computer=B text='The server room door is open'" 20 \
        "$platform: Open on the notification shows the message"
    [ -s "$boxes" ] && lab_fail "$platform: a box was shown with a tray present: $(cat "$boxes")"
    end_case
done

# No tray at all: said once, and the window stays reachable.
start_case wayland no
wait_line "$boxes" 'information: This desktop has no system tray' 10 \
    || lab_fail "no word about the missing tray: $(cat "$boxes")"
[ "$(grep -c 'no system tray' "$boxes")" = 1 ] || lab_fail "the missing tray was said more than once"
lab_pass "without a tray the program says once that it stays in the task bar"
event_mark G
node_cmd G "close"
expect_event G "event=window visible=true minimized=true" 10 "closing the window minimises it, never hides it"
end_case
