#!/usr/bin/env bash
# Load: 20 copies send each other messages with receipts (received and read) while statuses
# change and the common chat runs; four of them leave for a while (two cables pulled, two copies
# stopped and started again), so that messages are kept for them. Afterwards every message is in
# its recipient's archive exactly once, nothing is left queued, and every receipt asked for came.
# 100 messages a copy by default; QM_LAB_FULL=1 sends 500 (QM_LOAD_MESSAGES sets the number).
set -u
if [ -n "${QM_LAB_FULL:-}" ]; then
    export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-1500}
    messages=${QM_LOAD_MESSAGES:-500}
else
    export QM_LAB_TIMEOUT=${QM_LAB_TIMEOUT:-420}
    messages=${QM_LOAD_MESSAGES:-100}
fi
source "$(dirname "$0")/lib.sh"

lab_init
copies=${QM_LOAD_COPIES:-20}
hosts=()
for ((i = 1; i <= copies; i++)); do
    h=$(printf 'load%02d' "$i")
    lab_host "$h" "10.77.1.$((10 + i))"
    hosts+=("$h:${LAB_HOST_IP[$h]}:${LAB_HOST_VETH[$h]}")
done
# The driver's own deadline ends it (and its copies) before the watchdog does.
QM_LOAD_TIMEOUT=$((LAB_TIMEOUT - SECONDS - 20)) \
    python3 "$LAB_SRC/loadtool.py" "$LAB_DIR" "$LAB_NODE" "$messages" "${hosts[@]}"
rc=$?
[ $rc -eq 0 ] || { for f in "$LAB_DIR"/L*.stderr; do [ -s "$f" ] && { echo "  $(basename "$f"):"; tail -n 5 "$f" | sed 's/^/    /'; }; done; }
exit $rc
