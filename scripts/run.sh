#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ledgerbox in the checkout and starts it in the folder this script
# was called from, so that a new register, its reports and backups go there.
# Called from inside the checkout, it starts in the home folder instead:
# the source tree is no place for a register.
set -euo pipefail
caller="$PWD"
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/ensure-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the program (and what it installs beside itself), not the test programs.
cmake --build "$here/build" --target ledgerbox
start="$caller"
case "$(cd "$caller" && pwd -P)/" in
  "$(cd "$here" && pwd -P)/"*)
    start="${HOME:-/}"
    echo "run.sh: starting Ledgerbox in $start, not inside the source checkout" >&2
    ;;
esac
# A register named relative to the caller's folder is still that register.
args=()
for a in "$@"; do
  if [[ "$a" != -* && "$a" != /* && -e "$caller/$a" ]]; then
    args+=("$caller/$a")
  else
    args+=("$a")
  fi
done
cd "$start"
exec "$here/build/src/ledgerbox" ${args[@]+"${args[@]}"}
