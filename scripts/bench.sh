#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The register benchmark: times every step of the program's core on a large
# register, five runs each (median), next to a plain tool on the same file
# in the same run, and the resident memory of a load.
#
#   bash scripts/bench.sh [--entries N] [--register FILE] [--json OUT] [--runs K]
#                         [--growth-from SMALLER.json]
#
# It builds a Release build of its own in build-bench/ (not the test build),
# makes a register of N entries (default 1,000,000) unless --register names
# one, and prints a table of step, milliseconds, anchor, anchor milliseconds
# and ratio. --json OUT also writes the figures as JSON; with --growth-from
# (the JSON of a run on a smaller register, e.g. 1,000,000 entries for a
# run of 10,000,000) it also holds "growth", each step's time over the
# same step's time there. The editing steps
# (enter, delete, toggle) and the comparison with hledger (when it is
# installed) use a register of 100,000 entries. The window's steps drive
# the real main window offscreen, each in a fresh process; they also give
# the longest freeze of the window (no turn of its event loop) during each
# command that changes the table. Not part of the test run.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
entries=1000000
register=""
json=""
runs=5
growth_from=""
while [ $# -gt 0 ]; do
  case "$1" in
    --entries) entries="$2"; shift 2 ;;
    --register) register="$(realpath "$2")"; shift 2 ;;
    --json) json="$(realpath -m "$2")"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --growth-from) growth_from="$(realpath "$2")"; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
small_entries=100000

for tool in mawk sort grep dd wc; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is needed" >&2; exit 1; }
done
sort --version 2>/dev/null | grep -q GNU || { echo "bench.sh: GNU sort is needed" >&2; exit 1; }

# Release build of the benchmark program.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$here/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$here/build-bench" --target bench_register bench_window -j "${BENCH_JOBS:-6}" >/dev/null
prog="$here/build-bench/tests/bench_register"

work="$(mktemp -d "${TMPDIR:-/tmp}/lb-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" LC_ALL=C TZ=UTC QT_QPA_PLATFORM=offscreen

# The registers: the one measured, the same entries in random date order,
# and a smaller one for the editing steps.
if [ -n "$register" ]; then
  cp "$register" "$work/register.lb"
  mawk 'BEGIN { srand(14) } { printf "%.9f\t%s\n", rand(), $0 }' "$work/register.lb" \
    | sort -s -t "$(printf '\t')" -k1,1 | cut -f2- >"$work/shuffled.lb"
  entries=$(wc -l <"$work/register.lb")
else
  "$prog" generate "$entries" "$work/register.lb" "$work/shuffled.lb" >/dev/null
fi
"$prog" generate "$small_entries" "$work/small.lb" "" "$work/small.journal" >/dev/null
file_bytes=$(stat -c %s "$work/register.lb")

now_ns() { date +%s%N; }
# Median milliseconds of $runs runs of a command.
time_cmd() {
  local t=() i s e
  for ((i = 0; i < runs; i++)); do
    s=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    e=$(now_ns)
    t+=("$(( (e - s) / 1000 ))")
  done
  printf '%s\n' "${t[@]}" | sort -n | mawk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1000 }'
}

# Figures of the program (name value lines).
declare -A ms
while read -r name value; do ms[$name]=$value; done < <("$prog" memory "$work/register.lb")
while read -r name value; do ms[$name]=$value; done < <("$prog" steps "$work/register.lb" "$work/shuffled.lb" "$work/small.lb" "$runs")
hledger_ok=0
if command -v hledger >/dev/null; then
  hledger_ok=1
  while read -r name value; do ms[$name]=$value; done < <("$prog" loadsummary "$work/small.lb" "$runs")
fi

# The window's steps: the real main window, offscreen, in a fresh process
# for each step (start is the median of $runs starts).
wprog="$here/build-bench/tests/bench_window"
window_steps=(window_start window_enter window_delete window_sort window_undo_sort window_detail_name window_detail_month window_text)
window_steps+=(window_filter)
if [ -z "${LB_BENCH_NO_WINDOW:-}" ]; then
  starts=()
  for ((i = 0; i < runs; i++)); do
    starts+=("$("$wprog" start "$work/register.lb" 1 "$(now_ns)" 2>/dev/null | mawk '{ print $2 }')")
  done
  ms[window_start]=$(printf '%s\n' "${starts[@]}" | sort -n | mawk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  # Each step starts with the copies made for it on disk, so that its first
  # save does not wait for their writing as well.
  wstep() { sync; while read -r name value; do ms[$name]=$value; done < <("$wprog" "$@" 2>/dev/null); }
  wstep enter "$work/register.lb" "$runs"
  cp "$work/register.lb" "$work/window.lb"
  wstep delete "$work/window.lb" "$runs"
  cp "$work/shuffled.lb" "$work/window.lb"
  wstep sort "$work/window.lb" 1
  cp "$work/shuffled.lb" "$work/window.lb"
  wstep undo_sort "$work/window.lb" 1
  for s in detail_name detail_month text; do wstep "$s" "$work/register.lb" 3; done
  cp "$work/shuffled.lb" "$work/window.lb"
  wstep memory "$work/window.lb" 1
  # The longest time the window's thread went without a turn of its event
  # loop (without painting) during each command that changes the table.
  fstep() {
    sync
    while read -r name value; do
      case "$name" in *_longest_freeze) ms[$name]=$value ;; esac
    done < <("$wprog" "$@" 2>/dev/null)
  }
  cp "$work/shuffled.lb" "$work/window.lb"
  fstep stall_sort "$work/window.lb" 1
  cp "$work/shuffled.lb" "$work/window.lb"
  fstep stall_undo_sort "$work/window.lb" 1
  for s in recalc import split charts; do
    cp "$work/register.lb" "$work/window.lb"
    fstep "stall_$s" "$work/window.lb" 1
  done
  wstep filter "$work/register.lb" "$runs"
fi
freeze_steps=(window_sort_longest_freeze window_undo_sort_longest_freeze window_recalc_longest_freeze window_import_longest_freeze window_split_longest_freeze window_charts_longest_freeze)

# The plain tools, on the same files.
reg="$work/register.lb"
declare -A anchor anchor_ms
a_wc=$(time_cmd wc -l "$reg")
a_dd=$(time_cmd dd if="$reg" of="$work/dd.out" bs=1M conv=fsync status=none)
a_sort=$(time_cmd sort -s -t, -k1,1 "$work/shuffled.lb" -o "$work/sorted.out")
a_sum=$(time_cmd sh -c "mawk -F, '{ b += \$6 - \$7; print b }' '$reg' >'$work/sum.out'")
a_group=$(time_cmd sh -c "mawk -F, '{ s[substr(\$1, 1, 7) \",\" \$3] += \$6 } END { for (k in s) print k, s[k] }' '$reg' >'$work/group.out'")
a_print=$(time_cmd sh -c "mawk -F, '{ printf \"%-10s %-6s %-12s %-30s %1s %10s %10s %12s\\n\", \$1, \$2, \$3, \$4, \$5, \$6, \$7, \$8 }' '$reg' >'$work/print.out'")
a_hit=$(time_cmd grep -c -i "lights marina" "$reg")
a_miss=$(time_cmd grep -c -i "qqxqz" "$reg")
a_ddsmall=$(time_cmd dd if="$work/small.lb" of="$work/dd.out" bs=1M conv=fsync status=none)
a_filter_first=$(time_cmd grep -c -i "l" "$reg")
a_filter_date=$(time_cmd grep -c "^2025-" "$reg")

set_anchor() { anchor[$1]="$2"; anchor_ms[$1]="$3"; }
set_anchor load "wc -l" "$a_wc"
set_anchor save "dd bs=1M conv=fsync" "$a_dd"
set_anchor save_first "dd bs=1M conv=fsync" "$a_dd"
set_anchor quickfill_build "wc -l" "$a_wc"
set_anchor quickfill_type "grep -c -i" "$a_hit"
set_anchor import "dd bs=1M conv=fsync" "$a_dd"
set_anchor recalc "mawk running sum" "$a_sum"
set_anchor sort_step "sort -s -t, -k1,1" "$a_sort"
set_anchor sort_command "sort -s -t, -k1,1" "$a_sort"
set_anchor summary "mawk group-by" "$a_group"
set_anchor charts_open "mawk group-by" "$a_group"
set_anchor charts_all "mawk group-by" "$a_group"
set_anchor detail_month "mawk group-by" "$a_group"
set_anchor detail_name "mawk group-by" "$a_group"
set_anchor text "mawk printf" "$a_print"
set_anchor find_hit "grep -c -i" "$a_hit"
set_anchor find_miss "grep -c -i" "$a_miss"
set_anchor enter "dd (100k file)" "$a_ddsmall"
set_anchor delete "dd (100k file)" "$a_ddsmall"
set_anchor toggle "-" 0   # a change in memory: no tool does the same
set_anchor filter_text "grep -c -i" "$a_hit"
set_anchor filter_first "grep -c -i l" "$a_filter_first"
set_anchor filter_date "grep -c ^2025-" "$a_filter_date"
set_anchor window_start "load (this run)" "${ms[load]:-0}"
set_anchor window_enter "dd bs=1M conv=fsync" "$a_dd"
set_anchor window_delete "dd bs=1M conv=fsync" "$a_dd"
set_anchor window_sort "sort -s -t, -k1,1" "$a_sort"
set_anchor window_undo_sort "sort -s -t, -k1,1" "$a_sort"
set_anchor window_detail_name "mawk group-by" "$a_group"
set_anchor window_detail_month "mawk group-by" "$a_group"
set_anchor window_text "mawk printf" "$a_print"
set_anchor window_filter "grep -c -i" "$a_hit"
steps=(load quickfill_build quickfill_type save save_first import recalc sort_step sort_command summary charts_open charts_all detail_month detail_name text find_hit find_miss enter delete toggle filter_text filter_first filter_date "${window_steps[@]}")
set_anchor export_csv "mawk printf" "$a_print"
set_anchor export_qif "mawk printf" "$a_print"
set_anchor export_ofx "mawk printf" "$a_print"
steps+=(export_csv export_qif export_ofx)
# Recurring entries: the due list of a load, the Balance chart's forecast.
set_anchor recurring_due "mawk group-by" "$a_group"
set_anchor forecast "mawk running sum" "$a_sum"
steps+=(recurring_due forecast)
# The Budget window and the Categories window, beside the Charts window.
for s in budget_open charts_follow budget_follow categories_list category_rename_plan; do
  set_anchor "$s" "mawk group-by" "$a_group"
done
steps+=(budget_open charts_follow budget_follow categories_list category_rename_plan)
if [ "$hledger_ok" = 1 ]; then
  set_anchor load_summary "hledger bal (100k)" "$(time_cmd hledger -f "$work/small.journal" bal)"
  steps+=(load_summary)
fi

# Steps left out by LB_BENCH_ONLY have no figure.
shown=()
for s in "${steps[@]}"; do [ -n "${ms[$s]+x}" ] && shown+=("$s"); done
steps=("${shown[@]}")

ratio() { mawk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "null" }'; }

printf 'entries %s, file %s bytes, %s runs each (median)\n\n' "$entries" "$file_bytes" "$runs"
printf '%-20s %10s  %-20s %10s %8s\n' step ms anchor anchor_ms ratio
for s in "${steps[@]}"; do
  [ -n "${ms[$s]:-}" ] || continue   # left out by LB_BENCH_ONLY
  printf '%-20s %10.1f  %-20s %10.1f %8s\n' "$s" "${ms[$s]}" "${anchor[$s]}" "${anchor_ms[$s]}" "$(ratio "${ms[$s]}" "${anchor_ms[$s]}")"
done
if [ -n "${ms[window_sort_longest_freeze]:-}" ]; then
  printf '\n%-32s %10s\n' "longest freeze of the window" ms
  for s in "${freeze_steps[@]}"; do
    [ -n "${ms[$s]:-}" ] && printf '%-32s %10.1f\n' "$s" "${ms[$s]}"
  done
fi
mb() { mawk -v b="$1" -v f="$file_bytes" 'BEGIN { printf "%8.1f MB %6.2fx the file", b / 1048576, b / f }'; }
printf '\n%-22s %s\n' "peak_rss (load)" "$(mb "${ms[peak_rss_bytes]}")"
printf '%-22s %s\n' "steady_rss" "$(mb "${ms[steady_rss_bytes]}")"
printf '%-22s %s\n' "reload_peak_rss" "$(mb "${ms[reload_peak_rss_bytes]}")"
printf '%-22s %s\n' "quickfill_rss" "$(mb "${ms[quickfill_rss_bytes]}")"
if [ -n "${ms[window_steady_rss_bytes]:-}" ]; then
  printf '%-22s %s\n' "window_steady_rss" "$(mb "${ms[window_steady_rss_bytes]}")"
  printf '%-22s %s\n' "window_edits_rss" "$(mb "${ms[window_edits_rss_bytes]}")"
  printf '%-22s %s\n' "window_after_sort_rss" "$(mb "${ms[window_after_sort_rss_bytes]}")"
  printf '%-22s %s\n' "window_peak_rss" "$(mb "${ms[window_peak_rss_bytes]}")"
  printf '(window memory above the empty window; the empty window itself: %s)\n' "$(mb "${ms[window_base_rss_bytes]}")"
fi
[ "$hledger_ok" = 1 ] || printf '(hledger is not installed: no load_summary row)\n'

if [ -n "$json" ]; then
  {
    printf '{"entries": %s, "file_bytes": %s, "runs": %s, "steps": {' "$entries" "$file_bytes" "$runs"
    sep=""
    for s in "${steps[@]}"; do
      [ -n "${ms[$s]:-}" ] || continue
      printf '%s"%s": {"ms": %s, "anchor": "%s", "anchor_ms": %s, "ratio": %s}' "$sep" "$s" "${ms[$s]}" \
        "${anchor[$s]}" "${anchor_ms[$s]}" "$(ratio "${ms[$s]}" "${anchor_ms[$s]}")"
      sep=", "
    done
    printf '}, "peak_rss_bytes": %s, "steady_rss_bytes": %s, "reload_peak_rss_bytes": %s, "quickfill_rss_bytes": %s' \
      "${ms[peak_rss_bytes]}" "${ms[steady_rss_bytes]}" "${ms[reload_peak_rss_bytes]}" "${ms[quickfill_rss_bytes]}"
    for m in window_base_rss_bytes window_steady_rss_bytes window_edits_rss_bytes window_after_sort_rss_bytes window_peak_rss_bytes; do
      [ -n "${ms[$m]:-}" ] && printf ', "%s": %s' "$m" "${ms[$m]}"
    done
    if [ -n "${ms[window_sort_longest_freeze]:-}" ]; then
      printf ', "freezes_ms": {'
      sep=""
      for s in "${freeze_steps[@]}"; do
        [ -n "${ms[$s]:-}" ] || continue
        printf '%s"%s": %s' "$sep" "$s" "${ms[$s]}"
        sep=", "
      done
      printf '}'
    fi
    if [ -n "$growth_from" ]; then
      printf ', "growth_from": "%s", "growth": {' "$growth_from"
      sep=""
      for s in "${steps[@]}"; do
        [ -n "${ms[$s]:-}" ] || continue
        before=$(grep -o "\"$s\": {\"ms\": [0-9.]*" "$growth_from" | mawk '{ print $NF }')
        [ -n "$before" ] || continue
        printf '%s"%s": %s' "$sep" "$s" "$(ratio "${ms[$s]}" "$before")"
        sep=", "
      done
      printf '}'
    fi
    printf '}\n'
  } >"$json"
  echo "wrote $json"
fi
