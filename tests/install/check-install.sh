#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop needs:
# every file in place, the desktop entry, the metainfo, the MIME type and the
# manual page valid, the icons at their sizes, and no path of the build or
# source tree inside the installed program.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR APP_ID DOC_RELDIR VERSION
set -euo pipefail
build=$1 source=$2 id=$3 docrel=$4 version=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

expected=(
  bin/ledgerbox
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/$id.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/ledgerbox.1.gz
  share/doc/ledgerbox/user-guide.html
  share/doc/ledgerbox/copyright
  share/doc/ledgerbox/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
# Nothing else is installed.
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "unexpected installed files: $(comm -13 <(echo "$wanted") <(echo "$actual") | tr '\n' ' ')"

# Each PNG is as large as its folder says (width and height from the IHDR chunk).
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

desktop="$prefix/share/applications/$id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for line in "Exec=ledgerbox %f" "Icon=$id" "MimeType=application/x-ledgerbox-register;" "StartupWMClass=Ledgerbox"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^Keywords=' "$desktop" || fail "the desktop entry has no Keywords"

out=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) \
  || fail "appstreamcli validate: $out"
if grep -qE '^[EWIP]: ' <<<"$out"; then fail "appstreamcli validate: $out"; fi

# The MIME type: *.lb is a Ledgerbox register.
mime=$(mktemp -d)
cp -r "$prefix/share/mime/." "$mime/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database refused the MIME package"
grep -q ':application/x-ledgerbox-register:\*\.lb$' "$mime/globs2" || fail "*.lb is not mapped to the register type"
grep -q '<comment>Ledgerbox register</comment>' "$mime/application/x-ledgerbox-register.xml" \
  || fail "the register type has no comment"
rm -rf "$mime"

# The manual page formats without warnings.
out=$(zcat "$prefix/share/man/man1/ledgerbox.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$out" ] || fail "the manual page: $out"

# The installed program runs without a display, and finds its guide beside
# itself: nothing of the build or source tree is compiled in.
[ -f "$prefix/bin/$docrel/user-guide.html" ] || fail "the guide is not at bin/$docrel"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/ledgerbox" --version) \
  || fail "the installed program does not run"
[ "$(head -1 <<<"$out")" = "Ledgerbox $version" ] \
  || fail "--version says: $out"
for tree in "$(cd "$source" && pwd -P)" "$(cd "$build" && pwd -P)"; do
  if grep -qaF "$tree" "$prefix/bin/ledgerbox"; then fail "the installed program holds the path $tree"; fi
done
echo "install checked: ${#expected[@]} files"
