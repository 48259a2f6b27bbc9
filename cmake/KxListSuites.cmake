# cmake -DEXE=<test executable> -DNAME=<folder name> -DOUT=<ctest file> [-DWAITS=<suite>,...] -DSHOTS=<folder>
#       -P KxListSuites.cmake
# Writes one CTest entry per GoogleTest suite of the executable, so that a crash hides one suite
# only and ctest -j spreads the suites; a suite is one process, never one per test case. The suites
# in WAITS get the label "waits". A suite named "...Screenshots" makes review pictures and checks
# nothing: its entry carries the label "screenshots" (./test.sh leaves those out; ctest -L screenshots
# makes the pictures in SHOTS).
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
set(text "")
string(REPLACE "," ";" waits "${WAITS}")
if(failed)
  # The listing failed: run the executable whole, so that its failure shows.
  string(APPEND text "add_test([=[${NAME}]=] [=[${EXE}]=])\n")
else()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite ${CMAKE_MATCH_1})
      string(APPEND text "add_test([=[${NAME}.${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
      if(suite IN_LIST waits)
        string(APPEND text "set_tests_properties([=[${NAME}.${suite}]=] PROPERTIES LABELS waits)\n")
      endif()
      if(suite MATCHES "Screenshots$")
        string(APPEND text "set_tests_properties([=[${NAME}.${suite}]=] PROPERTIES LABELS screenshots "
                           "ENVIRONMENT [=[KX_SCREENSHOT_DIR=${SHOTS}]=])\n")
      endif()
    endif()
  endforeach()
endif()
file(WRITE ${OUT} "${text}")
