#!/usr/bin/env bash
# The Debian package that CPack makes of a build: its files and control data, what its
# maintainer scripts do, and its systemd units, verified in a scratch root that holds the
# package's files and rated below 3 for exposure. A tool it needs that is missing fails it.
#   package_test.sh BUILD_DIR
set -euo pipefail

build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  printf 'package test: %b\n' "$*" >&2
  exit 1
}
for tool in cpack dpkg-deb systemd-analyze; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed:\n$(cat "$scratch/cpack.log")"
packages=("$scratch"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "not one package: ${packages[*]}"
package=${packages[0]}
[ "$(basename "$package")" = "vexmoor_$(dpkg-deb -f "$package" Version)_$(dpkg --print-architecture).deb" ] ||
  fail "package name $(basename "$package")"

# The files, owned by root, and nothing else.
files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
expected="-rw-r--r-- root/root ./usr/lib/systemd/system/vexmoor.service
-rw-r--r-- root/root ./usr/lib/systemd/system/vexmoor@.service
-rw-r--r-- root/root ./usr/share/doc/vexmoor/README.md
-rwxr-xr-x root/root ./usr/bin/vexmoor"
[ "$files" = "$(sort <<<"$expected")" ] || fail "the files are:\n$files"

[ "$(dpkg-deb -f "$package" Package)" = vexmoor ] || fail "package name field"
depends=$(dpkg-deb -f "$package" Depends)
for needed in adduser libqt6core6 libqt6network6 libsodium23 libtelnet2; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

# The maintainer scripts, run against stand-ins that note what they were asked to do.
dpkg-deb -e "$package" "$scratch/control"
for script in postinst prerm postrm; do
  [ -x "$scratch/control/$script" ] || fail "$script is missing or not executable"
  sh -n "$scratch/control/$script" || fail "$script does not parse"
done
mkdir "$scratch/bin"
for command in adduser install systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$scratch/calls" >"$scratch/bin/$command"
done
user_calls() {  # the calls of postinst configure when getent answers with status $1
  printf '#!/bin/sh\nexit %s\n' "$1" >"$scratch/bin/getent"
  chmod +x "$scratch/bin"/*
  : >"$scratch/calls"
  PATH="$scratch/bin:$PATH" sh "$scratch/control/postinst" configure ||
    fail "postinst configure failed"
  grep '^adduser' "$scratch/calls" || true
}
made=$(user_calls 2)
[ "$made" = "adduser --system --group --home /var/lib/vexmoor --no-create-home --quiet vexmoor" ] ||
  fail "postinst made the user with: $made"
[ -z "$(user_calls 0)" ] || fail "postinst made the user again although it is there"

# The units, with the package's paths: its files under a scratch root, beside the system's own
# units that they start after.
root=$scratch/root
dpkg-deb -x "$package" "$root"
[ "$("$root/usr/bin/vexmoor" --version)" = "Vexmoor $(dpkg-deb -f "$package" Version) (Build 0524)" ] ||
  fail "the packaged program does not run"
grep -qx 'ExecStart=/usr/bin/vexmoor --headless --config /etc/vexmoor/%i.ini' \
  "$root/usr/lib/systemd/system/vexmoor@.service" || fail "vexmoor@.service's ExecStart"
grep -qx 'StateDirectory=vexmoor/%i' "$root/usr/lib/systemd/system/vexmoor@.service" ||
  fail "vexmoor@.service's StateDirectory"
[ -d /usr/lib/systemd/system ] || fail "no /usr/lib/systemd/system: systemd is missing"
cp -an /usr/lib/systemd/system/. "$root/usr/lib/systemd/system/"
units=(vexmoor.service vexmoor@main.service)
verified=$(systemd-analyze verify --root="$root" "${units[@]}" 2>&1) ||
  fail "systemd-analyze verify failed:\n$verified"
[ -z "$verified" ] || fail "systemd-analyze verify warns:\n$verified"
# The threshold counts tenths: 29 is an exposure of 2.9.
rating=$(systemd-analyze security --offline=true --root="$root" --threshold=29 "${units[@]}" 2>&1) ||
  fail "exposure 3 or more:\n$(grep 'Overall' <<<"$rating")"
grep 'Overall exposure' <<<"$rating"
