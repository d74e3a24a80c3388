#!/usr/bin/env bash
# Builds Release and runs every benchmark: first one line per figure,
# NAME VALUE UNIT, then a table of each figure against its baseline or budget.
#   bench/run.sh [--jobs N] [--runs N] [--report FILE]
# --jobs: build jobs (default: all cores); --runs: run every benchmark N times
# and show each figure as the median of the runs with their range; --report:
# also write the table to FILE in Markdown, with the date, machine and commit,
# so that no figure in the docs is copied by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
runs=1
report=
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    *) echo "usage: bench/run.sh [--jobs N] [--runs N] [--report FILE]" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DUROK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --parallel "$jobs" >/dev/null
bin=build-bench/bin

# Without a display the benchmarks run on Qt's offscreen platform.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
export QT_LOGGING_RULES="qt.qpa.*=false"

# A lesson of 1000 lines for the start-up figure on the largest text.
lesson1000=$(mktemp -d)
trap 'rm -rf "$lesson1000"' EXIT
python3 - "$lesson1000/tt.dll" <<'PY'
import sys
words = "the bridge was built by workers who wanted to finish it quickly, # building stone bridges takes years.".split()
lines = ["A Thousand Lines"] + [words[i % len(words)] for i in range(999)]
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
PY

command -v Xvfb >/dev/null || echo "no Xvfb here: start_x11_ms, start_x11_1000_ms and start_x11_baseline_ms are skipped"
results=$(mktemp)
for ((run = 1; run <= runs; run++)); do
  for b in "$bin"/bench_*; do
    [ -x "$b" ] || continue
    case "$(basename "$b")" in
      bench_start) "$b" --lesson "$lesson1000" ;;
      *) "$b" ;;
    esac
  done 2>/dev/null | tee -a "$results"
done

echo
table=$(awk -v runs="$runs" '
  { n[$1]++; all[$1, n[$1]] = $2 + 0; u[$1] = $3 }
  function median(name,   k, i, j, t, a, m) {
    m = n[name]
    for (i = 1; i <= m; i++) a[i] = all[name, i]
    for (i = 2; i <= m; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    lo[name] = a[1]; hi[name] = a[m]
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  function shown(name) {
    return runs > 1 ? sprintf("%.4g (%.4g-%.4g)", v[name], lo[name], hi[name]) : sprintf("%.4g", v[name])
  }
  function row(name, base, target, ok, ratio) {
    if (!(name in v)) return
    printf "| %-21s | %-24s %-3s | %-30s | %-15s | %-19s | %-3s |\n", name, shown(name), u[name], base, ratio, target, ok ? "yes" : "no"
  }
  function budget(name, limit,   r) {
    if (!(name in v)) return
    r = sprintf("%.2f", v[name] / limit)
    row(name, "budget " limit " " u[name], "<= " limit " " u[name], v[name] <= limit, r)
  }
  # The ratio of the medians, and the range of the ratios run by run.
  function relative(name, base, factor,   r, i, q, qlo, qhi) {
    if (!(name in v) || !(base in v)) return
    r = sprintf("%.2f", v[name] / v[base])
    if (runs > 1 && n[name] == n[base]) {
      for (i = 1; i <= n[name]; i++) {
        q = all[name, i] / all[base, i]
        if (i == 1 || q < qlo) qlo = q
        if (i == 1 || q > qhi) qhi = q
      }
      r = r sprintf(" (%.2f-%.2f)", qlo, qhi)
    }
    row(name, base " " shown(base), "<= " factor " x baseline", v[name] <= factor * v[base], r)
  }
  END {
    for (name in n) v[name] = median(name)
    printf "| %-21s | %-28s | %-30s | %-15s | %-19s | %-3s |\n", "figure", "value", "baseline or budget", "ratio", "target", "met"
    printf "|-----------------------|------------------------------|--------------------------------|-----------------|---------------------|-----|\n"
    budget("reflow_1000_ms", 0.5)
    if ("reflow_100_ms" in v && "reflow_1000_ms" in v) {
      q = sprintf("%.2f", v["reflow_1000_ms"] / v["reflow_100_ms"])
      printf "| %-21s | %-28s | %-30s | %-15s | %-19s | %-3s |\n", "reflow_scaling", q " x", "reflow_100_ms " shown("reflow_100_ms"), q, "<= 12", q + 0 <= 12 ? "yes" : "no"
    }
    budget("repaint_1000_ms", 3)
    budget("scroll_step_ms", 1)
    budget("key_scroll_step_ms", 1)
    relative("start_ms", "start_baseline_ms", 1.15)
    relative("start_1000_ms", "start_baseline_ms", 1.2)
    relative("start_x11_ms", "start_x11_baseline_ms", 1.15)
    relative("start_x11_1000_ms", "start_x11_baseline_ms", 1.2)
    relative("rss_mib", "rss_baseline_mib", 1.1)
    relative("rss_1000_mib", "rss_baseline_mib", 1.1)
    budget("evaluate_1000_ms", 2)
    # The keys carried over an edit of the text within one frame.
    budget("open_draft_1000_ms", 16)
    budget("open_editor_1000_ms", 16)
    budget("realign_few_1000_ms", 16)
    budget("realign_large_1000_ms", 16)
    budget("realign_whole_1000_ms", 16)
    if ("password_check_ms" in v)
      row("password_check_ms", "budget 50..500 ms", "50 to 500 ms", v["password_check_ms"] >= 50 && v["password_check_ms"] <= 500, "")
    budget("open_page_ms", 100)
    # The stalling pages: a close click handled within a second.
    for (name in v) if (name ~ /^open_page_.*_ms$/ && name != "open_page_ms" && name !~ /^open_page_(dense_table|paragraphs|corpus)_ms$/) stall[name] = 1
    for (name in stall) budget(name, 1000)
  }' "$results")
rm -f "$results"
printf '%s\n' "$table"

if [ -n "$report" ]; then
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
  [ -n "$(git status --porcelain 2>/dev/null)" ] && commit="$commit (tree with uncommitted changes)"
  mkdir -p "$(dirname "$report")"
  {
    echo "# Benchmarks of $(date -u +%Y-%m-%d)"
    echo
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- machine: ${cpu:-unknown CPU}, $(grep -c "^processor" /proc/cpuinfo) cores, $(uname -sr)"
    echo "- commit: $commit"
    echo "- command: \`bench/run.sh --jobs $jobs --runs $runs\`"
    echo
    printf '%s\n' "$table"
  } >"$report"
  echo "report written to $report"
fi
