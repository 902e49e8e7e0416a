#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package with CPack and checks it: its name, its control
# fields, its files, a stripped program, its changelog, and a clean install
# and removal with dpkg in a throwaway root.
# Usage: check-package.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$work/out/ledgerbox_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls "$work/out"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ledgerbox ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
[ "$(field Description | wc -l)" -ge 4 ] || fail "the description is too short"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

list=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/ledgerbox ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/mime/packages/$id.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
         ./usr/share/icons/hicolor/16x16/apps/$id.png ./usr/share/icons/hicolor/256x256/apps/$id.png \
         ./usr/share/man/man1/ledgerbox.1.gz ./usr/share/doc/ledgerbox/copyright \
         ./usr/share/doc/ledgerbox/changelog.gz \
         ./usr/share/doc/ledgerbox/user-guide.html; do
  grep -qxF "$f" <<<"$list" || fail "the package lacks $f"
done
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then fail "files not owned by root"; fi

dpkg-deb -x "$deb" "$work/x"
if readelf -S "$work/x/usr/bin/ledgerbox" | grep -qE '\.symtab|\.debug_|\.comment'; then
  fail "the program is not stripped"
fi

# The changelog's latest entry is this version, signed by the maintainer.
zcat "$work/x/usr/share/doc/ledgerbox/changelog.gz" >"$work/changelog"
entry() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(entry Version)" = "$version" ] || fail "the changelog's latest entry is $(entry Version)"
[ "$(entry Maintainer)" = "$(field Maintainer)" ] || fail "the changelog is signed by $(entry Maintainer)"

# Install and remove in a throwaway root (its dpkg database knows no other
# package, hence --force-depends).
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root=(dpkg --root="$root" --force-not-root --force-script-chrootless --force-depends --log=/dev/null)
"${dpkg_root[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
"${dpkg_root[@]}" -s ledgerbox 2>/dev/null | grep -qx 'Status: install ok installed' || fail "not installed"
[ -x "$root/usr/bin/ledgerbox" ] || fail "dpkg -i did not place the program"
"${dpkg_root[@]}" -r ledgerbox >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
left=$(find "$root/usr" -mindepth 1 2>/dev/null | head -5 || true)
[ -z "$left" ] || fail "dpkg -r left: $left"
echo "package checked: $(basename "$deb")"
