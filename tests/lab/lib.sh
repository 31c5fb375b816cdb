# Multi-host lab: network namespaces on lab bridges, with quillmere-node copies running in them.
# Sourced by tests/lab/test_*.sh; docs/lab.md describes it. Exit codes: 0 pass, 1 fail, 77 skip.
#
# Sourcing this file moves the script into a private network, mount and PID namespace of its
# own (re-executing it under unshare), so that nothing the lab does can reach the machine's
# network, names never clash with a lab running beside it, and every process it started dies
# with it even when the script is killed.

LAB_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
LAB_SCRIPT=$(readlink -f "$0")
LAB_NAME=$(basename "$LAB_SCRIPT" .sh)
LAB_TOOL="$LAB_SRC/labtool.py"
LAB_TIMEOUT=${QM_LAB_TIMEOUT:-300}

# --- into a namespace of our own ----------------------------------------------------------------
if [ -z "${QM_LAB_INNER:-}" ]; then
    lab__unshare=(unshare --net --mount --pid --fork --kill-child --propagation private --mount-proc)
    [ "$(id -u)" -eq 0 ] || lab__unshare=(unshare --map-root-user "${lab__unshare[@]:1}")
    if ! command -v unshare >/dev/null || ! "${lab__unshare[@]}" true 2>/dev/null; then
        echo "lab skipped: cannot make a private network namespace here (needs root or user" \
             "namespaces); the lab never runs in the machine's own network"
        exit 77
    fi
    export QM_LAB_INNER=1
    exec "${lab__unshare[@]}" -- bash "$LAB_SCRIPT" "$@"
fi

# QM_LAB_TRACE=1 traces every step with its time, for finding where a scenario waits.
if [ -n "${QM_LAB_TRACE:-}" ]; then PS4='+ ${EPOCHREALTIME} '; set -x; fi

# Whatever happened above, refuse to build anything in a namespace that leads outside.
if [ -n "$(ip -4 route show default 2>/dev/null)$(ip -6 route show default 2>/dev/null)" ] ||
   ip -o addr show scope global 2>/dev/null | grep -q .; then
    echo "lab skipped: this network namespace has a default route or a global address;" \
         "the lab runs only in a private one"
    exit 77
fi
for lab__tool in ip python3 mount; do
    command -v "$lab__tool" >/dev/null || { echo "lab skipped: $lab__tool is not installed"; exit 77; }
done

LAB_NODE="${QM_BUILD_DIR:-}/src/node/quillmere-node"
LAB_GUI="${QM_BUILD_DIR:-}/src/ui/quillmere"
if [ -z "${QM_BUILD_DIR:-}" ] || [ ! -x "$LAB_NODE" ]; then
    echo "FAIL: quillmere-node not found (set QM_BUILD_DIR to a build directory; looked for $LAB_NODE)"
    exit 1
fi
# A sanitized build (QM_SANITIZE) needs several times the memory for the same work (shadow
# memory, red zones around every block, freed blocks held back for a while): bounds on a copy's
# memory are scaled by LAB_MEM_FACTOR. lab_mem_kb KB prints the bound for this build.
LAB_MEM_FACTOR=1
if ldd "$LAB_NODE" 2>/dev/null | grep -q libasan || nm -D "$LAB_NODE" 2>/dev/null | grep -q ' __asan_init'; then
    LAB_MEM_FACTOR=4
fi
lab_mem_kb() { echo $(($1 * LAB_MEM_FACTOR)); }

declare -A LAB_HOST_IP=() LAB_HOST_VETH=()         # lab host -> address, bridge-side veth
declare -A LAB_PID=() LAB_FD=() LAB_MARK=()         # copy (computer name) -> process, stdin, mark
declare -A LAB_KIND=()                              # copy -> "gui" for the window program
LAB_LAST_EVENT=""
LAB_DIR=""
LAB_SANITIZER_FAILED=""
LAB_WATCHDOG=""
LAB_NETS=()

# --- reporting -------------------------------------------------------------------------------------
lab_pass() { echo "PASS: $*"; }

# lab_fail MESSAGE [COMPUTER...]: prints the failure with the last events of the named copies (of
# all copies when none is named) and ends the scenario.
lab_fail() {
    local msg=$1; shift
    local nodes=("$@") c tail=""
    [ ${#nodes[@]} -eq 0 ] && nodes=("${!LAB_PID[@]}")
    nodes=("${nodes[@]^^}")
    for c in "${nodes[@]}"; do
        [ -n "$tail" ] && tail+="; "
        tail+="$c: $(lab__last_events "$c" 3)"
    done
    echo "FAIL: $msg${tail:+ (last events: $tail)}"
    for c in "${nodes[@]}"; do
        [ -s "$LAB_DIR/$c.stderr" ] && { echo "  $c stderr:"; tail -n 15 "$LAB_DIR/$c.stderr" | sed 's/^/    /'; }
    done
    exit 1
}

lab__last_events() {
    local f="$LAB_DIR/$1.events"
    # An event of hundreds of kilobytes (a huge message) is shown by its beginning.
    if [ -s "$f" ]; then tail -n "$2" "$f" | cut -c1-2000 | tr '\n' ' ' | sed 's/ $//'; else echo "(none)"; fi
}

# --- the lab network -------------------------------------------------------------------------------
# lab_init: private /run (names of this lab only), lab hosts file, bridge of net 1 and the router,
# watchdog for the whole scenario, cleanup on exit.
lab_init() {
    trap 'lab_cleanup' EXIT
    trap 'echo "FAIL: $LAB_NAME timed out after ${LAB_TIMEOUT}s"; exit 1' TERM
    trap 'echo "FAIL: $LAB_NAME interrupted"; exit 1' INT
    # /run becomes a tmpfs seen only here: network namespace names and the lab's files live in
    # it, so they vanish with the lab whatever happens.
    mount -t tmpfs -o mode=755 qmlab /run || { echo "FAIL: cannot mount a private /run"; exit 1; }
    mkdir -p /run/netns
    LAB_DIR=/run/qmlab
    mkdir -p "$LAB_DIR"
    # Programs of a sanitized build (QM_SANITIZE) write their reports into the lab, where the
    # cleanup finds them and fails the scenario; other builds ignore these variables. A small
    # quarantine keeps twenty sanitized copies within memory.
    mkdir -p "$LAB_DIR/sanitizer"
    export ASAN_OPTIONS="log_path=$LAB_DIR/sanitizer/asan:quarantine_size_mb=16:malloc_context_size=20${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="log_path=$LAB_DIR/sanitizer/ubsan:print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$LAB_SRC/../sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # Every lab host resolves the names of the others (hosts and computers) from this file; names
    # it does not know fail at once instead of waiting for a name server that is not there.
    printf '127.0.0.1 localhost\n' > "$LAB_DIR/hosts"
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' > "$LAB_DIR/resolv.conf"
    mount --bind "$LAB_DIR/hosts" /etc/hosts || { echo "FAIL: cannot bind the lab hosts file"; exit 1; }
    mount --bind "$LAB_DIR/resolv.conf" /etc/resolv.conf 2>/dev/null || true
    ip link set lo up
    ( sleep "$LAB_TIMEOUT" && kill -TERM $$ ) 2>/dev/null &
    LAB_WATCHDOG=$!
    # The router is on every lab net as 10.77.N.1 and the default gateway of its hosts: unicast
    # crosses between nets, broadcasts stay on their own bridge.
    ip netns add lab-router
    ip -n lab-router link set lo up
    lab__sysctl lab-router net/ipv4/ip_forward 1
    lab__net 1
}

lab__sysctl() { ip netns exec "$1" sh -c "echo $3 > /proc/sys/$2"; }

lab__net() {
    local n=$1
    ip link add "qmbr$n" type bridge forward_delay 0
    ip link set "qmbr$n" up
    ip link add "qmr$n" type veth peer name "eth$n" netns lab-router
    ip link set "qmr$n" master "qmbr$n" up
    ip -n lab-router addr add "10.77.$n.1/24" brd + dev "eth$n"
    ip -n lab-router link set "eth$n" up
    LAB_NETS+=("$n")
}

# lab_second_net: net 2 (10.77.2.0/24) behind the router: its hosts reach net 1 by unicast only.
lab_second_net() {
    ip link show qmbr2 >/dev/null 2>&1 || lab__net 2
}

# lab_host NAME IP: a host on the net of IP (10.77.1.x or, after lab_second_net, 10.77.2.x).
lab_host() {
    local name=$1 ip=$2 net
    [[ $ip =~ ^10\.77\.([0-9]+)\.([0-9]+)$ ]] || lab_fail "lab_host $name: $ip is not a 10.77.N.x lab address"
    net=${BASH_REMATCH[1]}
    [ "${BASH_REMATCH[2]}" -gt 1 ] && [ "${BASH_REMATCH[2]}" -lt 255 ] || lab_fail "lab_host $name: $ip is reserved"
    ip link show "qmbr$net" >/dev/null 2>&1 || lab_fail "lab_host $name: lab net $net does not exist"
    [ -z "${LAB_HOST_IP[$name]:-}" ] || lab_fail "lab_host $name: host exists already"
    local veth="qmv${#LAB_HOST_IP[@]}"
    ip netns add "$name" || lab_fail "lab_host $name: ip netns add failed"
    ip link add "$veth" type veth peer name eth0 netns "$name"
    ip link set "$veth" master "qmbr$net" up
    ip -n "$name" link set lo up
    ip -n "$name" addr add "$ip/24" brd + dev eth0
    ip -n "$name" link set eth0 up
    ip -n "$name" route add default via "10.77.$net.1"
    # A peer that vanishes shows as a failed write after some 13 seconds instead of the quarter
    # of an hour Linux waits by default, so that scenarios with a pulled cable stay short.
    lab__sysctl "$name" net/ipv4/tcp_retries2 5
    LAB_HOST_IP[$name]=$ip
    LAB_HOST_VETH[$name]=$veth
    lab__name "$ip" "$name"
}

lab__name() { echo "$1 $2" >> "$LAB_DIR/hosts"; }

# lab_static_neighbours: every lab host and the router learn the hardware address of every other
# host on their net as a permanent entry. The kernel keeps one neighbour (ARP) table for all
# network namespaces of the machine, by default at most 1024 learned entries: hosts that all talk
# to each other learn N*(N-1) of them, so beyond some 32 hosts new entries fail ("neighbor table
# overflow" in the kernel log) and packets to hosts not yet learned are dropped without a word.
# Permanent entries do not count against that bound. A real office has one table per machine.
# Call it after the last lab_host of a scenario with many hosts.
lab_static_neighbours() {
    local h n mac
    declare -A macs=() lines=()
    for h in "${!LAB_HOST_IP[@]}"; do
        mac=$(ip -n "$h" -o link show eth0 | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
        [ -n "$mac" ] || lab_fail "lab_static_neighbours: no hardware address on $h"
        macs[$h]=$mac
        n=${LAB_HOST_IP[$h]%.*}
        lines[$n]+="neigh replace ${LAB_HOST_IP[$h]} lladdr $mac dev eth${n##*.} nud permanent"$'\n'
    done
    for h in "${!LAB_HOST_IP[@]}"; do
        n=${LAB_HOST_IP[$h]%.*}
        mac=$(ip -n lab-router -o link show "eth${n##*.}" | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
        # Its own entry names eth<net> (the router's device); on the host it is eth0.
        printf '%s%s\n' "${lines[$n]//dev eth${n##*.} /dev eth0 }" \
            "neigh replace $n.1 lladdr $mac dev eth0 nud permanent" |
            grep -v "^neigh replace ${LAB_HOST_IP[$h]} " | ip -n "$h" -batch - ||
            lab_fail "lab_static_neighbours: cannot set the entries of $h"
    done
    for n in "${!lines[@]}"; do
        printf '%s' "${lines[$n]}" | ip -n lab-router -batch - ||
            lab_fail "lab_static_neighbours: cannot set the router's entries"
    done
}

# lab_link_down HOST / lab_link_up HOST: pull and plug the host's cable (its bridge port), so
# its packets are lost without any error at either end.
lab_link_down() { ip link set "${LAB_HOST_VETH[$1]:?no lab host $1}" down; }
lab_link_up() { ip link set "${LAB_HOST_VETH[$1]:?no lab host $1}" up; }

# lab_exec HOST COMMAND...: runs a command on a lab host.
lab_exec() { local h=$1; shift; ip netns exec "$h" "$@"; }

# lab_udp_reaches FROM TO ADDR [WAIT]: true when a datagram sent on FROM to ADDR (an address of TO,
# or a broadcast address) reaches a socket on TO. WAIT (default 10 s) bounds the wait for the
# end marker, which is all it waits for when TO is cut off.
lab_udp_reaches() {
    local from=$1 to=$2 addr=$3 wait=${4:-10} port=39999 out="$LAB_DIR/udp.$RANDOM" i
    rm -f "$out.ready"
    ip netns exec "$to" python3 "$LAB_TOOL" udp-recv "$port" "$wait" "$out.ready" end > "$out" &
    local rx=$!
    for ((i = 0; i < 100; i++)); do [ -e "$out.ready" ] && break; sleep 0.05; done
    # The probe goes first, a unicast end marker behind it: once the marker is in, a probe that
    # could arrive would have arrived.
    ip netns exec "$from" python3 "$LAB_TOOL" udp-send "$addr" "$port" probe
    ip netns exec "$from" python3 "$LAB_TOOL" udp-send "${LAB_HOST_IP[$to]}" "$port" end
    wait "$rx"
    grep -qx probe "$out"
}

# lab_capture_start HOST PORT NAME: records every datagram that reaches UDP port PORT on HOST in
# $LAB_DIR/NAME.cap, one line each: sender address, bytes in hex. lab_capture_count NAME prints
# how many came so far; lab_capture_stop NAME ends the capture.
declare -A LAB_CAPTURE=()
lab_capture_start() {
    local out="$LAB_DIR/$3.cap" i
    rm -f "$out.ready"
    ip netns exec "$1" python3 "$LAB_TOOL" udp-capture "$2" "$out.ready" > "$out" 2> "$out.err" &
    LAB_CAPTURE[$3]=$!
    for ((i = 0; i < 100; i++)); do [ -e "$out.ready" ] && return 0; sleep 0.05; done
    lab_fail "capture $3 on $1 port $2 did not start: $(cat "$out.err")"
}

lab_capture_count() { wc -l < "$LAB_DIR/$1.cap"; }

lab_capture_stop() {
    kill "${LAB_CAPTURE[$1]}" 2>/dev/null
    wait "${LAB_CAPTURE[$1]}" 2>/dev/null
    unset "LAB_CAPTURE[$1]"
}

# --- copies of the program -------------------------------------------------------------------------
# node_home COMPUTER: prints the home directory of that copy (settings, database, administrator
# files), creating it; write files there before node_start to configure the copy.
node_home() {
    local d="$LAB_DIR/${1^^}"
    mkdir -p "$d"
    echo "$d"
}

# node_admin COMPUTER FILE LINE...: writes an administrator file (QMNetwork.cfg, QMMain.cfg,
# QMiplist.cfg) into the copy's home, one argument a line.
node_admin() {
    local home; home=$(node_home "$1")
    printf '%s\n' "${@:3}" > "$home/$2"
}

# node_setting COMPUTER SECTION KEY VALUE: stores a user setting, as the preferences would, in
# the copy's settings file (e.g. node_setting A "General setting" ShowMe 1).
node_setting() {
    local home; home=$(node_home "$1")
    python3 - "$home/Quillmere.conf" "$2" "$3" "$4" <<'EOF'
import configparser, sys, urllib.parse
path, section, key, value = sys.argv[1:]
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(path)
section = urllib.parse.quote(section, safe="-_.")
if not ini.has_section(section):
    ini.add_section(section)
ini.set(section, key, value)
with open(path, "w") as f:
    ini.write(f, space_around_delimiters=False)
EOF
}

# lab_small_fs DIR SIZE: a file system of its own at DIR (created), SIZE bytes large (e.g. 3m),
# seen only by the lab: for copies whose disk fills up. Its files go when it is unmounted.
lab_small_fs() {
    mkdir -p "$1"
    mount -t tmpfs -o "size=$2,mode=755" qmsmall "$1" || lab_fail "cannot mount a small file system at $1"
}

# lab_fill_fs DIR / lab_unfill_fs DIR: fill the file system that holds DIR to the last byte with a
# file of its own (DIR/.filler), and remove that file again.
lab_fill_fs() {
    dd if=/dev/zero of="$1/.filler" bs=4k 2>/dev/null
    [ "$(df --output=avail "$1" | tail -n 1)" -eq 0 ] || lab_fail "the file system at $1 is not full"
}
lab_unfill_fs() { rm -f "$1/.filler"; }

# node_launch HOST COMPUTER [NICK] [VAR=VALUE...]: starts a copy on HOST without waiting for it.
# Its stdin is a FIFO held open here, its stdout goes to $LAB_DIR/COMPUTER.events; waits look only
# at events printed after the launch.
node_launch() {
    local host=$1 comp=${2^^} nick=${3:-}
    shift 2; [ $# -gt 0 ] && shift
    [ -n "${LAB_HOST_IP[$host]:-}" ] || lab_fail "node_launch: no lab host $host"
    node_alive "$comp" && lab_fail "node_launch: $comp is running already"
    local home fifo="$LAB_DIR/$comp.stdin" events="$LAB_DIR/$comp.events" fd
    home=$(node_home "$comp")
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.tmp"
    mkdir -p "$home/.run" && chmod 700 "$home/.run"
    touch "$events"
    # A fresh FIFO each start: commands left unread by a previous run must not reach this one.
    if [ -n "${LAB_FD[$comp]:-}" ]; then fd=${LAB_FD[$comp]}; exec {fd}>&-; fi
    rm -f "$fifo"; mkfifo "$fifo"
    exec {fd}<>"$fifo"
    LAB_FD[$comp]=$fd
    LAB_MARK[$comp]=$(wc -l < "$events")
    grep -q " $comp\$" "$LAB_DIR/hosts" || lab__name "${LAB_HOST_IP[$host]}" "$comp"
    local args=(--home "$home" --computer "$comp" --user "${comp,,}")
    [ -n "$nick" ] && args+=(--nick "$nick")
    local program=("$LAB_NODE" "${args[@]}")
    if [ "${LAB_KIND[$comp]:-}" = gui ]; then
        # The window program takes its home and names from the environment and its nickname
        # from the settings; its test hooks read commands on stdin and print events on stdout.
        [ -x "$LAB_GUI" ] || lab_fail "node_launch: the window program $LAB_GUI is not built"
        [ -n "$nick" ] && node_setting "$comp" Info Nick "$nick"
        program=(env QUILLMERE_HOME="$home" QUILLMERE_COMPUTER_NAME="$comp" QUILLMERE_USER_NAME="${comp,,}"
                 QT_QPA_PLATFORM=offscreen "$LAB_GUI")
    fi
    (
        for other in "${LAB_FD[@]}"; do exec {other}>&-; done
        exec ip netns exec "$host" env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
            XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
            XDG_RUNTIME_DIR="$home/.run" TMPDIR="$home/.tmp" QUILLMERE_TEST=1 "$@" \
            "${program[@]}"
    ) < "$fifo" >> "$events" 2>> "$LAB_DIR/$comp.stderr" &
    LAB_PID[$comp]=$!
}

# node_start HOST COMPUTER [NICK] [VAR=VALUE...]: node_launch, then waits for its ready event.
node_start() {
    node_launch "$@"
    expect_event "$2" "event=ready computer=${2^^}" 30
}

# gui_launch / gui_start HOST COMPUTER [NICK] [VAR=VALUE...]: as node_launch / node_start, but the
# window program (offscreen) instead of the headless peer.
gui_launch() {
    LAB_KIND[${2^^}]=gui
    node_launch "$@"
}

gui_start() {
    gui_launch "$@"
    expect_event "$2" "event=ready computer=${2^^}" 30
}

node_alive() {
    local pid=${LAB_PID[${1^^}]:-}
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

# node_cmd COMPUTER "command line": one command on the copy's stdin.
node_cmd() {
    local comp=${1^^}
    [ -n "${LAB_FD[$comp]:-}" ] || lab_fail "node_cmd: no copy $comp"
    printf '%s\n' "$2" >&"${LAB_FD[$comp]}"
}

# node_signal COMPUTER SIGNAL: e.g. node_signal B TERM.
node_signal() { kill -s "$2" "${LAB_PID[${1^^}]}" 2>/dev/null; }

# node_wait_exit COMPUTER [TIMEOUT]: waits until the copy has ended and leaves its exit status in
# LAB_EXIT_STATUS. Returns 1 when it still runs after TIMEOUT seconds (default 20).
node_wait_exit() {
    local comp=${1^^} timeout=${2:-20} pid i
    pid=${LAB_PID[$comp]:-}
    LAB_EXIT_STATUS=""
    [ -n "$pid" ] || return 1
    for ((i = 0; i < timeout * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid" 2>/dev/null
    LAB_EXIT_STATUS=$?
    return 0
}

# node_stop COMPUTER [TIMEOUT]: "quit", then the copy must say "stopped" and end with status 0.
node_stop() {
    local comp=${1^^}
    node_cmd "$comp" quit
    node_wait_exit "$comp" "${2:-20}" || {
        node_signal "$comp" KILL
        lab_fail "$comp did not end within ${2:-20}s of quit" "$comp"
    }
    [ "$LAB_EXIT_STATUS" = 0 ] || lab_fail "$comp ended with status $LAB_EXIT_STATUS on quit" "$comp"
    wait_event "$comp" "event=stopped" 1 >/dev/null || lab_fail "$comp ended without a stopped event" "$comp"
}

# --- events ----------------------------------------------------------------------------------------
# Filters: blank-separated KEY=VALUE, KEY!=VALUE or KEY~REGEX conditions (quote values with blanks:
# "event=message text='two words'"), or "py:EXPR" with the event as dict e.

# event_mark COMPUTER: later waits and counts look only at events printed after this point.
event_mark() {
    local comp=${1^^}
    LAB_MARK[$comp]=$(wc -l < "$LAB_DIR/$comp.events")
}

# wait_event COMPUTER FILTER [TIMEOUT]: prints the first matching event after the mark. Returns 0,
# 1 when TIMEOUT seconds (default 30) passed, 2 when the copy ended first.
wait_event() {
    local comp=${1^^} timeout=${3:-30}
    # No wait outlasts the scenario: the watchdog's signal is handled only between commands.
    local left=$((LAB_TIMEOUT - SECONDS + 1))
    [ "$timeout" -gt "$left" ] && timeout=$((left > 0 ? left : 0))
    python3 "$LAB_TOOL" wait "$LAB_DIR/$comp.events" "${LAB_MARK[$comp]:-0}" "$2" "$timeout" \
        "${LAB_PID[$comp]:-0}"
}

# expect_event COMPUTER FILTER [TIMEOUT] [DESCRIPTION]: wait_event or fail the scenario; prints
# "PASS: DESCRIPTION" when one is given. The event is left in LAB_LAST_EVENT.
expect_event() {
    local comp=${1^^} desc=${4:-} rc
    LAB_LAST_EVENT=$(wait_event "$comp" "$2" "${3:-30}")
    rc=$?
    local what="${desc:+$desc: }"
    case $rc in
        0) [ -n "$desc" ] && lab_pass "$desc"; return 0 ;;
        2) node_wait_exit "$comp" 1
           lab_fail "${what}$comp ended (status $LAB_EXIT_STATUS) before an event matching [$2]" "$comp" ;;
        *) lab_fail "${what}no event matching [$2] at $comp within ${3:-30}s" "$comp" ;;
    esac
}

# event_count COMPUTER FILTER: how many events after the mark match.
event_count() {
    local comp=${1^^}
    python3 "$LAB_TOOL" count "$LAB_DIR/$comp.events" "${LAB_MARK[$comp]:-0}" "$2"
}

# event_field KEY [EVENT]: one field of an event line (default LAB_LAST_EVENT).
event_field() { python3 "$LAB_TOOL" field "${2:-$LAB_LAST_EVENT}" "$1"; }

# --- cleanup ---------------------------------------------------------------------------------------
# lab_teardown: ends every copy, removes namespaces and bridges, keeps the lab's files in
# $QM_LAB_KEEP when that is set. lab_cleanup (the exit trap) runs it and ends the script; ending
# the script ends its PID namespace as well, so nothing it started can outlive it.
lab_teardown() {
    local comp pid ns i fd
    [ -n "$LAB_WATCHDOG" ] && kill "$LAB_WATCHDOG" 2>/dev/null
    LAB_WATCHDOG=""
    for comp in "${!LAB_PID[@]}"; do kill -TERM "${LAB_PID[$comp]}" 2>/dev/null; done
    for ((i = 0; i < 50; i++)); do
        pid=""
        for comp in "${!LAB_PID[@]}"; do kill -0 "${LAB_PID[$comp]}" 2>/dev/null && pid=1; done
        [ -z "$pid" ] && break
        sleep 0.1
    done
    for comp in "${!LAB_PID[@]}"; do
        kill -KILL "${LAB_PID[$comp]}" 2>/dev/null
        wait "${LAB_PID[$comp]}" 2>/dev/null
        fd=${LAB_FD[$comp]}
        exec {fd}>&-
    done
    LAB_PID=() LAB_FD=()
    [ -n "$LAB_DIR" ] || return 0
    # Helpers started in the background end first, so no subshell reports its child's death.
    for pid in $(jobs -p); do kill -KILL "$pid" 2>/dev/null; done
    disown -a
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}'); do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
        ip netns del "$ns" 2>/dev/null
    done
    for i in "${LAB_NETS[@]}"; do ip link del "qmbr$i" 2>/dev/null; done
    LAB_NETS=()
    # Every program has ended (a sanitizer writes its leak report at the end): any report fails
    # the scenario.
    local report
    for report in "$LAB_DIR"/sanitizer/*; do
        [ -s "$report" ] || continue
        echo "FAIL: sanitizer report ${report##*/}:"
        head -n 60 "$report" | sed 's/^/    /'
        LAB_SANITIZER_FAILED=1
    done
    if [ -n "${QM_LAB_KEEP:-}" ]; then
        mkdir -p "$QM_LAB_KEEP" && cp -a "$LAB_DIR/." "$QM_LAB_KEEP/" && echo "lab files kept in $QM_LAB_KEEP"
    fi
    umount /etc/resolv.conf 2>/dev/null
    umount /etc/hosts 2>/dev/null
    umount -l /run 2>/dev/null
    LAB_DIR=""
}

lab_cleanup() {
    local rc=$?
    trap - EXIT TERM INT
    lab_teardown
    [ -n "$LAB_SANITIZER_FAILED" ] && [ "$rc" -ne 1 ] && rc=1
    exit "$rc"
}
