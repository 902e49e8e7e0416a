#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds the licence line "SPDX-License-Identifier: GPL-3.0-or-later" to every
# source file that lacks it: first line of the C++ files (src/, tests/, tools/)
# and of the CMake files, after the "#!" line of the scripts. Running it
# again changes nothing. cmake/CheckSpdx.cmake checks the same files.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
tag="SPDX-License-Identifier: GPL-3.0-or-later"

# The line itself (not a mention of it) among the first two lines.
has_tag() { head -n 2 "$1" | grep -qxE "(//|#) $tag"; }

added=0
while IFS= read -r -d '' f; do
  has_tag "$f" && continue
  { echo "// $tag"; cat "$f"; } >"$f.spdx" && mv "$f.spdx" "$f"
  added=$((added + 1))
done < <(find src tests tools \( -name '*.cpp' -o -name '*.h' \) -type f -print0)

while IFS= read -r -d '' f; do
  has_tag "$f" && continue
  { echo "# $tag"; cat "$f"; } >"$f.spdx" && mv "$f.spdx" "$f"
  added=$((added + 1))
done < <(find . \( -path ./.git -o -path './build*' \) -prune -o \
              \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print0)

while IFS= read -r -d '' f; do
  has_tag "$f" && continue
  mode=$(stat -c %a "$f")
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "# $tag"; tail -n +2 "$f"; } >"$f.spdx"
  else
    { echo "# $tag"; cat "$f"; } >"$f.spdx"
  fi
  mv "$f.spdx" "$f" && chmod "$mode" "$f"
  added=$((added + 1))
done < <(find scripts tests .ci -type f \( -name '*.sh' -o -path .ci/run \) -print0 2>/dev/null)

echo "SPDX line added to $added files"
