#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, runs each target for a bounded
# time and prints its executions and crashes.
#
#   scripts/ci/fuzz.sh [SECONDS]     time per target, default 60
#
# FUZZ_JOBS      processes in all (default 6, at most 6: the machine is shared)
# FUZZ_TARGETS   the targets to run, e.g. "fuzz_cards fuzz_settings" (default all)
#
# A target that has a job to spare runs in libFuzzer's fork mode and goes on
# after a crash, so that the count is of all crashes found in the time. The
# corpus of every target grows in build-fuzz/corpus/<target>/ from run to run;
# crashing inputs land in build-fuzz/artifacts/<target>/. Fix the fault, then
# keep the input in tests/fixtures/regressions/<reader>/ (the reader being the
# target's name without "fuzz_"), where tests/robustness/ui/tst_regressions feeds
# it to the reader again.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/ci/fuzz.sh [SECONDS]   (time per target, default 60)" >&2
  exit 2
fi
jobs=${FUZZ_JOBS:-6}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: FUZZ_JOBS must be a positive number" >&2
  exit 2
fi
(( jobs > 6 )) && jobs=6

build=build-fuzz

# clang with the libFuzzer runtime, and the symbolizer for readable stacks.
can_build_fuzzers() {
  command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  local status=$?
  rm -rf "$probe"
  return $status
}

scripts/install-deps.sh
if ! can_build_fuzzers || ! command -v llvm-symbolizer >/dev/null 2>&1; then
  # The runtime package is named for clang's version: Debian 12 has 14.
  scripts/install-deps.sh clang libclang-rt-14-dev llvm
  can_build_fuzzers || { echo "fuzz: clang still cannot build a fuzz target" >&2; exit 1; }
fi

echo "fuzz: building the targets in $build/"
mkdir -p "$build/logs"
log=$build/logs/build.log
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUROK_FUZZ=ON \
  -DUROK_BUILD_TESTS=OFF -DUROK_BUILD_BENCH=OFF >"$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$build" --target urok_fuzz --parallel 4 >>"$log" 2>&1 || { tail -n 60 "$log"; exit 1; }

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  # By their sources: a build folder may still hold a target since renamed.
  targets=()
  for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "fuzz: no target $target" >&2; exit 2; }
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built" >&2; exit 1; }

sample=lessons/sample
fixtures=tests/fixtures

# The seed inputs of a target: the lesson files its reader reads, the test
# fixtures of the same kind, the kept regressions and the target's own seeds.
seed_files() {
  local reader=$1
  case $reader in
    lessontext) ls "$sample"/tt.dll ;;
    answerkey) ls "$sample"/flag*.dll ;;
    cards) ls "$sample"/vop.dll "$sample"/predloj.dll "$fixtures"/cards/*.dll ;;
    settings) ls "$sample"/urok.ini ;;
    pageprepass) find "$sample" "$fixtures/pages" -name '*.htm' ;;
    # Word's and Writer's pages, so that the layout starts deep in tables.
    pagelayout) find "$fixtures/pages/wordprocessor" -name '*.htm' ;;
    pagelinks) ;;
    document) ls "$fixtures"/documents/*.odt "$fixtures"/documents/*.docx ;;
    lessoncheck) ;; # the packed sample lesson: run_target
    *) find "$sample" -type f ! -name README.md ;;
  esac
  # A page that broke one page target's promise is a seed of the other too.
  local folders=$reader folder
  case $reader in pageprepass | pagelayout) folders="pageprepass pagelayout" ;; esac
  for folder in $folders; do
    [ -d "$fixtures/regressions/$folder" ] && find "$fixtures/regressions/$folder" -type f
  done
  [ -d "fuzz/seeds/$reader" ] && find "fuzz/seeds/$reader" -type f
  return 0
}

# Spare jobs go to fork mode; with more targets than jobs they take turns.
forks=$(( jobs / ${#targets[@]} ))
(( forks < 1 )) && forks=1
at_once=$(( jobs / forks ))

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}

run_target() {
  local target=$1 reader=${1#fuzz_}
  local corpus=$build/corpus/$target seeds=$build/seeds/$target artifacts=$build/artifacts/$target
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds" "$artifacts"
  local n=0 file
  while IFS= read -r file; do
    n=$((n + 1))
    cp "$file" "$seeds/$n-$(basename "$file" | tr ' ' '_')"
  done < <(seed_files "$reader")
  # The lesson check takes a whole lesson in one input, as records
  # "=== NAME" each followed by the file's bytes.
  if [ "$reader" = lessoncheck ]; then
    local packed=$seeds/sample-lesson first=1
    : >"$packed"
    while IFS= read -r file; do
      [ $first -eq 1 ] || printf '\n' >>"$packed"
      first=0
      printf '=== %s\n' "${file#"$sample"/}" >>"$packed"
      cat "$file" >>"$packed"
    done < <(find "$sample" -type f ! -name README.md | LC_ALL=C sort)
    n=$((n + 1))
  fi
  # libFuzzer needs one input at least.
  [ "$n" -gt 0 ] || printf '\n' >"$seeds/empty-line"
  local dict=() name=$reader
  case $reader in
    lessontext | answerkey | cards) name=lines ;;
    pageprepass | pagelayout) name=pages ;;
  esac
  [ -f "fuzz/dicts/$name.dict" ] && dict=(-dict="fuzz/dicts/$name.dict")
  # The pre-passes' faults show in short pages, and pages of 1 KB go through
  # at thousands a second; long pages are the layout target's and the bench's.
  local limits=()
  [ "$reader" = pageprepass ] && limits=(-max_len=1024)
  LC_ALL=C ls "$artifacts" >"$build/logs/$target.before"
  "$build/fuzz/$target" -fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
    "${dict[@]}" "${limits[@]}" "$corpus" "$seeds" >"$build/logs/$target.log" 2>&1 || true
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $forks job(s) each, $at_once at a time"
running=0
for target in "${targets[@]}"; do
  if (( running >= at_once )); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

status=0
printf '\n%-18s %12s %8s %9s %5s  %s\n' target executions crashes timeouts ooms "new artifacts"
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  # The fork mode's status line: "#EXECS: cov: ... oom/timeout/crash: O/T/C time: ...".
  line=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  execs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$line")
  counts=$(sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#p' <<<"$line")
  read -r ooms timeouts crashes <<<"${counts:-? ? ?}"
  mapfile -t fresh < <(LC_ALL=C ls "$build/artifacts/$target" | LC_ALL=C comm -13 "$build/logs/$target.before" -)
  new=${fresh[*]:0:3}
  (( ${#fresh[@]} > 3 )) && new+=" and $(( ${#fresh[@]} - 3 )) more"
  if [ -z "$execs" ]; then
    execs=?
    status=1
    echo "fuzz: $target did not run; see $log" >&2
  fi
  printf '%-18s %12s %8s %9s %5s  %s\n' "$target" "$execs" "$crashes" "$timeouts" "$ooms" "${new:--}"
  [ "$crashes$timeouts$ooms" = 000 ] || status=1
done
echo
echo "logs: $build/logs/   artifacts: $build/artifacts/   corpora: $build/corpus/"
exit $status
