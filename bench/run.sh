#!/usr/bin/env bash
# Builds Release and runs every benchmark: first one line per figure,
# NAME VALUE UNIT, then a table of each figure against its baseline or budget.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DUROK_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --parallel "$(nproc)" >/dev/null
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

results=$(mktemp)
for b in "$bin"/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in
    bench_start) "$b" --lesson "$lesson1000" ;;
    *) "$b" ;;
  esac
done 2>/dev/null | tee "$results"

echo
awk '
  { v[$1] = $2; u[$1] = $3 }
  function row(name, base, target, ok, ratio) {
    if (!(name in v)) return
    printf "| %-18s | %10s %-3s | %-24s | %7s | %-17s | %-3s |\n", name, v[name], u[name], base, ratio, target, ok ? "yes" : "no"
  }
  function budget(name, limit,   r) {
    if (!(name in v)) return
    r = sprintf("%.2f", v[name] / limit)
    row(name, "budget " limit " " u[name], "<= " limit " " u[name], v[name] <= limit, r)
  }
  function relative(name, base, factor,   r) {
    if (!(name in v) || !(base in v)) return
    r = sprintf("%.2f", v[name] / v[base])
    row(name, base " " v[base], "<= " factor " x baseline", v[name] <= factor * v[base], r)
  }
  END {
    printf "| %-18s | %14s | %-24s | %7s | %-17s | %-3s |\n", "figure", "value", "baseline or budget", "ratio", "target", "met"
    printf "|--------------------|----------------|--------------------------|---------|-------------------|-----|\n"
    budget("reflow_1000_ms", 3)
    if ("reflow_100_ms" in v && "reflow_1000_ms" in v) {
      v["reflow_scaling"] = sprintf("%.2f", v["reflow_1000_ms"] / v["reflow_100_ms"]); u["reflow_scaling"] = "x"
      row("reflow_scaling", "reflow_100_ms " v["reflow_100_ms"], "<= 12", v["reflow_scaling"] + 0 <= 12, v["reflow_scaling"])
    }
    budget("scroll_step_ms", 1)
    relative("start_ms", "start_baseline_ms", 1.5)
    relative("start_1000_ms", "start_baseline_ms", 1.5)
    relative("rss_mib", "rss_baseline_mib", 1.5)
    budget("evaluate_1000_ms", 2)
    if ("password_check_ms" in v)
      row("password_check_ms", "budget 50..500 ms", "50 to 500 ms", v["password_check_ms"] >= 50 && v["password_check_ms"] <= 500, "")
    budget("open_page_ms", 100)
  }' "$results"
rm -f "$results"
