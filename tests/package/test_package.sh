#!/usr/bin/env bash
# The Debian package in a clean Debian 12 root: dpkg -i with the dependencies apt brings, the
# files where the programs look for them, the desktop entry valid, the programs started by an
# ordinary user (an installed program keeps his data in his own folders and finds its language
# modules in /usr/share), and dpkg -r leaving nothing of the package behind.
#
# Heavy (debootstrap once, then a download of the Qt runtime each run), so scripts/test.sh does
# not run it. As root:
#     scripts/package.sh && tests/package/test_package.sh [build-pkg/quillmere_*.deb]
# QM_PKG_WORK (default /var/tmp/quillmere-pkgtest) keeps the clean base root between runs;
# QM_PKG_MIRROR (default http://deb.debian.org/debian) is the mirror for debootstrap and apt.
# The messenger runs only inside a private network namespace (loopback only); apt has the
# machine's network. Exit status 0 when every check passed.
set -uo pipefail
cd "$(dirname "$0")/../.."

work=${QM_PKG_WORK:-/var/tmp/quillmere-pkgtest}
mirror=${QM_PKG_MIRROR:-http://deb.debian.org/debian}
deb=${1:-$(ls -t build-pkg/quillmere_*.deb 2>/dev/null | head -n1)}

fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; }

[ "$(id -u)" = 0 ] || fail "run as root (debootstrap, chroot, dpkg)"
[ -n "$deb" ] && [ -f "$deb" ] || fail "no package: run scripts/package.sh first, or name the .deb"
command -v debootstrap >/dev/null || fail "debootstrap is missing (scripts/deps.sh --package)"
deb=$(readlink -f "$deb")
version=$(dpkg-deb -f "$deb" Version)

# The mounts below live in a mount namespace of their own and vanish with it, whatever happens.
if [ -z "${QM_PKG_INNER:-}" ]; then
    exec env QM_PKG_INNER=1 unshare --mount --propagation private -- "$0" "$deb"
fi

mkdir -p "$work"
if [ ! -d "$work/base" ]; then
    echo "== debootstrap bookworm into $work/base (once)"
    rm -rf "$work/base.partial"
    debootstrap --variant=minbase bookworm "$work/base.partial" "$mirror" > "$work/debootstrap.log" 2>&1 \
        || fail "debootstrap failed (see $work/debootstrap.log)"
    mv "$work/base.partial" "$work/base"
fi
root="$work/root"
rm -rf "$root"
cp -a "$work/base" "$root"
mount --bind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/tmp"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/quillmere.deb"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# A command of the ordinary user "tester", without any network but loopback.
as_tester() {
    unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh \
        chroot --userspec=tester:tester "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester \
        USER=tester XDG_RUNTIME_DIR=/tmp/run-tester LANG=C.UTF-8 "$@"
}

echo "== install $(basename "$deb") with its dependencies"
in_root apt-get update -qq > "$work/apt.log" 2>&1 || fail "apt-get update in the root (see $work/apt.log)"
in_root dpkg -i /tmp/quillmere.deb >> "$work/apt.log" 2>&1
in_root apt-get install -y -f --no-install-recommends >> "$work/apt.log" 2>&1 \
    || fail "apt could not install the dependencies (see $work/apt.log)"
in_root dpkg-query -W -f='${Status}' quillmere | grep -q "install ok installed" \
    || fail "quillmere is not installed: $(in_root dpkg-query -W -f='${Status}' quillmere)"
pass "dpkg -i, then apt-get -f install: quillmere $version installed with its dependencies"
in_root apt-get install -y --no-install-recommends desktop-file-utils >> "$work/apt.log" 2>&1 \
    || fail "apt could not install desktop-file-utils"

for f in /usr/bin/quillmere /usr/bin/quillmere-node \
         /usr/share/quillmere/translations/LangDEU.qm /usr/share/quillmere/translations/LangRUS.qm \
         /usr/share/quillmere/help/index.html /usr/share/applications/quillmere.desktop \
         /usr/share/icons/hicolor/scalable/apps/quillmere.svg \
         /usr/share/man/man1/quillmere.1.gz /usr/share/man/man1/quillmere-node.1.gz; do
    [ -s "$root$f" ] || fail "the package lacks $f"
done
pass "programs, language modules, help page, desktop entry, icon and manual pages installed"
out=$(in_root desktop-file-validate /usr/share/applications/quillmere.desktop 2>&1) \
    || fail "desktop-file-validate: $out"
grep -q '^Categories=Network;InstantMessaging;$' "$root/usr/share/applications/quillmere.desktop" \
    || fail "the desktop entry's categories"
pass "the desktop entry is valid"
for page in quillmere quillmere-node; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH" || fail "manual page $page is no troff page"
done

echo "== start the programs (private network: loopback only)"
in_root useradd -m tester || fail "useradd"
mkdir -p "$root/tmp/run-tester" && in_root chown tester:tester /tmp/run-tester && chmod 700 "$root/tmp/run-tester"
before=$(ls -la "$root/usr/bin" | md5sum)

out=$(as_tester quillmere-node --version) && [ "$out" = "quillmere-node $version" ] \
    || fail "quillmere-node --version says '$out'"
out=$(as_tester quillmere --version) && [ "$out" = "Quillmere $version" ] \
    || fail "quillmere --version says '$out'"
as_tester quillmere-node --help | grep -q -- "--notify" || fail "quillmere-node --help"
as_tester quillmere --help | grep -q "/To COMPUTER /Msg TEXT" || fail "quillmere --help"
pass "--version and --help of both programs, without a display"

# One message to a computer that is not there: the run starts its network, finds nobody and
# ends with 3; nothing of it stays behind.
data="$root/home/tester/.local/share/Brindle's Application/Quillmere"
as_tester quillmere-node --to NOBODY --msg "hello" --wait 1 > "$work/oneshot.out" 2>&1
rc=$?
[ "$rc" = 3 ] || fail "one message to nobody: status $rc, not 3: $(cat "$work/oneshot.out")"
[ ! -e "$data/QMMail.db" ] || fail "one message left a message database behind"
pass "quillmere-node --to NOBODY --wait 1: status 3, nothing kept"

# The headless peer as the user: its database goes to his data folder, nothing into /usr/bin.
out=$(printf 'users\nquit\n' | as_tester quillmere-node 2>&1)
rc=$?
[ "$rc" = 0 ] && grep -q '"event":"stopped"' <<< "$out" || fail "the headless peer (status $rc): $out"
[ -s "$data/QMMail.db" ] || fail "no message database in the user's data folder: $(ls -la "$data" 2>&1)"
pass "the headless peer keeps its database in ~/.local/share/Brindle's Application/Quillmere"

# The window program, offscreen, in Russian: the module is found in /usr/share. A message port
# the user may not bind makes the network fail, and the message box (logged by the test hook)
# must be the Russian one.
conf="$root/home/tester/.config/Brindle's Application"
mkdir -p "$conf" "$root/home/tester/admin"
# The user has asked for autostart (nothing is written without), so the entry below exists.
printf '[General%%20setting]\nLangS=LangRUS.qm\nAutoload=1\n\n[Update]\nPath=/home/tester/admin/\nUpOnStart=0\n' > "$conf/Quillmere.conf"
printf 'Port_normal=1\n' > "$root/home/tester/admin/QMNetwork.cfg"
in_root chown -R tester:tester /home/tester
as_tester env QT_QPA_PLATFORM=offscreen QUILLMERE_TEST=1 QUILLMERE_TEST_BOXLOG=/home/tester/boxes.log \
    sh -c 'quillmere < /dev/null > /home/tester/window.out 2>&1 & pid=$!
           i=0; while [ $i -lt 300 ] && ! grep -q "\"event\":\"ready\"\|\"event\":\"window\"" /home/tester/window.out 2>/dev/null; do
               sleep 0.1; i=$((i + 1)); done
           kill -TERM $pid; wait $pid'
rc=$?
grep -q "Не удалось создать сокет" "$root/home/tester/boxes.log" 2>/dev/null \
    || fail "the window program did not speak Russian (status $rc): boxes: $(cat "$root/home/tester/boxes.log" 2>&1); out: $(cat "$root/home/tester/window.out")"
[ "$rc" = 0 ] || fail "the window program ended with $rc after SIGTERM: $(cat "$root/home/tester/window.out")"
pass "the window program runs offscreen, takes LangRUS.qm from /usr/share and ends in order on SIGTERM"
[ "$(ls -la "$root/usr/bin" | md5sum)" = "$before" ] || fail "the programs wrote into /usr/bin"
# The autostart entry the program wrote when the user asked for it is valid as well.
out=$(in_root desktop-file-validate /home/tester/.config/autostart/quillmere.desktop 2>&1) \
    || fail "the autostart entry: $out"
grep -q '^Exec=.*/usr/bin/quillmere' "$root/home/tester/.config/autostart/quillmere.desktop" \
    || fail "the autostart entry does not start /usr/bin/quillmere"
pass "nothing written beside the installed programs"

echo "== remove"
in_root dpkg -L quillmere > "$work/files.txt"
in_root dpkg -r quillmere >> "$work/apt.log" 2>&1 || fail "dpkg -r quillmere"
left=()
while read -r f; do
    [ -f "$root$f" ] || [ -L "$root$f" ] && left+=("$f")
done < "$work/files.txt"
[ ${#left[@]} = 0 ] || fail "dpkg -r left files: ${left[*]}"
[ ! -e "$root/usr/share/quillmere" ] || fail "dpkg -r left /usr/share/quillmere"
in_root dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -q "installed" \
    && fail "quillmere still counts as installed"
pass "dpkg -r removes every file of the package"
echo "package test passed"
