#!/bin/bash
# Installs the package on this machine, starts it for a new user whose home is
# empty, checks that the user's files went to their data folder and none to
# the shared program folder, removes the package and checks the user's files
# are still there. Needs root; leaves neither the package nor the user behind.
# Usage: dist/check-deb.sh korvane_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
user=korvane-check-$$
home=$(mktemp -d /tmp/korvane-check.XXXXXX)
fail() { echo "check-deb: $*" >&2; exit 1; }
cleanup() {
  apt-get purge -y -qq korvane >/dev/null 2>&1 || true
  userdel "$user" >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
chmod 755 "$home"
useradd -M -d "$home/home" "$user"
install -d -m 700 -o "$user" "$home/home" "$home/run"
as_user() {
  runuser -u "$user" -- env -i HOME="$home/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=offscreen "$@"
}
# The window runs until it is ended; a few seconds are enough to start.
as_user timeout 5 korvane >"$home/korvane.log" 2>&1 || [ $? -eq 124 ] || fail "korvane failed: $(cat "$home/korvane.log")"
data="$home/home/.local/share/korvane"
[ -f "$data/Skins/skindata.dat" ] || fail "no skin file in $data"
[ -d "$data/Ripped" ] || fail "no rip folder in $data"
as_user korvane-convert --version >/dev/null || fail "korvane-convert does not run"
for f in deflist.dat Ripped AccurateRip; do
  [ ! -e "/usr/lib/korvane/$f" ] || fail "$f was written into the program folder"
done
apt-get purge -y -qq korvane >/dev/null
[ ! -e /usr/lib/korvane ] || fail "/usr/lib/korvane is left after the purge"
[ -f "$data/Skins/skindata.dat" ] || fail "the purge took the user's files"
echo "check-deb: $(basename "$deb") installs, runs for a new user with its files in ~/.local/share/korvane, and goes leaving them"
