# The test command's reliability parts: the native suite built and run under
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, and a
# bounded libFuzzer run. Sourced after common.sh.

# llvm-14 brings the symbolizer that makes sanitizer reports readable.
reliability_packages=(clang-14 libclang-rt-14-dev llvm-14)

# Seconds of fuzzing in the test command; docs/reliability.md says how to go longer.
fuzz_seconds=${GAMEINPUT_FUZZ_SECONDS:-45}

sanitizer_environment() {
  # Every report fails the run: leaks are checked at exit, nothing recovers.
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  [[ -x /usr/bin/llvm-symbolizer-14 ]] && export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
  return 0
}

# -O1 as the sanitizers advise, and line tables only: the build stays quick.
sanitizer_tests() {
  build sanitize -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    "-DGAMEINPUT_SANITIZERS=address;undefined" &&
    (sanitizer_environment && run_ctest sanitize)
}

# The fuzz target only, with clang; the main builds use g++.
build_fuzz() {
  local build_targets=(gameinput_fuzz)
  build fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    "-DGAMEINPUT_SANITIZERS=fuzzer-no-link;address;undefined" -DGAMEINPUT_BUILD_FUZZ=ON
}

# fuzz SECONDS: fuzzes from the committed seeds (new inputs go to
# build/fuzz/corpus, findings to build/fuzz/findings) and fails on any finding.
fuzz() {
  local seconds=$1 dir=$root/build/fuzz
  mkdir -p "$dir/corpus" "$dir/findings"
  (
    sanitizer_environment
    "$dir/bin/gameinput_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/" "$dir/corpus" "$root/tests/fuzz/corpus"
  ) >"$dir/fuzz.log" 2>&1
  local status=$?
  if ((status != 0)); then
    tail -n 60 "$dir/fuzz.log"
    echo "fuzzing found a fault; the input is in $dir/findings/, the whole log in $dir/fuzz.log"
    return 1
  fi
  grep -E '^Done' "$dir/fuzz.log"
}

fuzz_tests() { build_fuzz && fuzz "$fuzz_seconds"; }
