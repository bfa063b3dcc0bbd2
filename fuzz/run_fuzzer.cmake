# Runs one fuzz target on a fresh copy of its seed corpus, so the seeds in git are never
# modified. The run is repeatable: a fixed random seed and a fixed number of inputs, not a time,
# so a run that passed passes again on the same code, however fast the machine (exploring with
# other seeds is the fuzz campaign's job). Any crash, leak, sanitizer report or timeout fails;
# leaks inside the libraries named in lsan_suppressions.txt beside this script are not counted.
# cmake -DFUZZER=<binary> -DSEEDS=<seed folder> -DWORK=<scratch folder> -DRUNS=<inputs>
#   -P run_fuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
set(ENV{LSAN_OPTIONS} "print_suppressions=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
execute_process(
  COMMAND ${FUZZER} -seed=20261217 -runs=${RUNS} -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a problem (exit ${result}); see ${WORK}/artifacts")
endif()
