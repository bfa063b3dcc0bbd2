# Runs one fuzz target for a short, bounded time on a fresh copy of its seed corpus, so the
# seeds in git are never modified. Any crash, leak, sanitizer report or timeout fails; leaks
# inside the libraries named in lsan_suppressions.txt beside this script are not counted.
# cmake -DFUZZER=<binary> -DSEEDS=<seed folder> -DWORK=<scratch folder> -P run_fuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
set(ENV{LSAN_OPTIONS} "print_suppressions=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
execute_process(
  COMMAND ${FUZZER} -max_total_time=20 -runs=5000000 -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a problem (exit ${result}); see ${WORK}/artifacts")
endif()
