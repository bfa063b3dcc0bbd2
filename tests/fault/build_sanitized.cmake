# Builds the show a second time, with AddressSanitizer and UndefinedBehaviorSanitizer, at -O1 -g:
# quick to compile, and the reports still point at the right lines. A CTest fixture of the fault
# test; incremental after the first run.
# cmake -DSOURCE=<source> -DBUILD=<build folder> -DGENERATOR=<generator> -DCXX=<compiler>
#       -P build_sanitized.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g"
    -DPARTYPLACE_SANITIZE=ON -DPARTYPLACE_FORGE_DATA=OFF -DPARTYPLACE_TESTS=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the sanitized build in ${BUILD} failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j2 --target partyplace
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the sanitized build in ${BUILD} failed")
endif()
