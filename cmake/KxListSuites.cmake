# cmake -DEXE=<test executable> -DNAME=<folder name> -DOUT=<ctest file> [-DROWS=<suite>,...]
#       [-DWAITS=<suite>,...] [-DWINDOWS=<suite>,...] [-DBOUNDS=<suite>=<seconds>,...] -DSHOTS=<folder>
#       -P KxListSuites.cmake
# Writes the CTest entries of the executable from its listing, so that a crash hides one entry only
# and ctest -j spreads them:
# - a parameterised suite in ROWS (a table of slow rows, such as one per device type) gets one entry
#   per parameter, every test of that row;
# - a suite in WAITS or WINDOWS (it waits on a line or a timer, or drives the program's window) one
#   entry per test case;
# - any other suite one entry, as starting Qt under the sanitizers per row or test case would cost
#   more than its tests.
# Each entry's TIMEOUT fits its own cases: a suite named in BOUNDS may take that many seconds per
# case (the longest its own waits allow), others 120 s per case of a row or a split suite; a plain
# suite keeps 300 s whole. The suites in WAITS get the label "waits". A suite named
# "...Screenshots" makes review pictures and checks nothing: its entries carry the label
# "screenshots" (./test.sh leaves those out; ctest -L screenshots makes the pictures in SHOTS). A name
# given that no suite of the listing has fails the listing.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
set(text "")
string(REPLACE "," ";" table_suites "${ROWS}")
string(REPLACE "," ";" waits "${WAITS}")
string(REPLACE "," ";" windows "${WINDOWS}")
string(REPLACE "," ";" bounds "${BOUNDS}")
set(start_seconds 60)
set(case_seconds 120)
set(suite_seconds 300)

# Appends the entry `id` running the cases `filter` of `suite`, `cases` of them; a fourth argument
# marks a plain suite run whole.
function(kx_entry id suite filter cases)
  set(per_case ${case_seconds})
  set(named "")
  foreach(bound IN LISTS bounds)
    if(bound MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(per_case ${CMAKE_MATCH_2})
      set(named 1)
    endif()
  endforeach()
  if(NOT named AND ARGN)
    set(timeout ${suite_seconds})
  else()
    math(EXPR timeout "${start_seconds} + ${cases} * ${per_case}")
  endif()
  set(labels "")
  set(env "")
  if(suite IN_LIST waits)
    list(APPEND labels waits)
  endif()
  if(suite MATCHES "Screenshots$")
    list(APPEND labels screenshots)
    set(env " ENVIRONMENT [=[KX_SCREENSHOT_DIR=${SHOTS}]=]")
  endif()
  string(APPEND text "add_test([=[${NAME}.${id}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=])\n"
                     "set_tests_properties([=[${NAME}.${id}]=] PROPERTIES TIMEOUT ${timeout}")
  if(labels)
    string(APPEND text " LABELS [=[${labels}]=]")
  endif()
  string(APPEND text "${env})\n")
  set(text "${text}" PARENT_SCOPE)
endfunction()

# Writes the entries of the suite whose cases were gathered.
function(kx_flush)
  if(NOT suite)
    return()
  endif()
  list(LENGTH cases count)
  if(rows AND suite IN_LIST table_suites)
    # One entry a row: a row's name is what follows the last "/" of its cases' names.
    list(REMOVE_DUPLICATES rows)
    foreach(row IN LISTS rows)
      set(n 0)
      foreach(c IN LISTS cases)
        if(c MATCHES "/${row}$")
          math(EXPR n "${n} + 1")
        endif()
      endforeach()
      kx_entry("${suite}/${row}" "${suite}" "${suite}.*/${row}" ${n})
    endforeach()
    # The suite's cases that are not of a row (TEST_F beside TEST_P) run as one more entry.
    set(plain "")
    foreach(c IN LISTS cases)
      if(NOT c MATCHES "/")
        list(APPEND plain "${suite}.${c}")
      endif()
    endforeach()
    if(plain)
      list(LENGTH plain n)
      string(REPLACE ";" ":" joined "${plain}")
      kx_entry("${suite}" "${suite}" "${joined}" ${n} whole)
    endif()
  elseif(suite IN_LIST waits OR suite IN_LIST windows)
    foreach(c IN LISTS cases)
      kx_entry("${suite}.${c}" "${suite}" "${suite}.${c}" 1)
    endforeach()
  else()
    kx_entry("${suite}" "${suite}" "${suite}.*" ${count} whole)
  endif()
  set(text "${text}" PARENT_SCOPE)
endfunction()

if(failed)
  # The listing failed: run the executable whole, so that its failure shows.
  string(APPEND text "add_test([=[${NAME}]=] [=[${EXE}]=])\n")
else()
  # The parameters' printed values (after "  #") may hold anything, ";" and brackets too: only the names
  # are kept.
  string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(cases "")
  set(rows "")
  set(seen "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      kx_flush()
      set(suite ${CMAKE_MATCH_1})
      list(APPEND seen ${suite})
      set(cases "")
      set(rows "")
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      set(c ${CMAKE_MATCH_1})
      list(APPEND cases "${c}")
      if(c MATCHES "/([^/]+)$")
        list(APPEND rows "${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  kx_flush()
  # A suite named here but not listed (renamed, or a typo) would quietly lose its own budget.
  set(named ${table_suites} ${waits} ${windows})
  foreach(bound IN LISTS bounds)
    if(bound MATCHES "^(.*)=")
      list(APPEND named ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(unknown "")
  foreach(n IN LISTS named)
    if(NOT n IN_LIST seen)
      list(APPEND unknown ${n})
    endif()
  endforeach()
  if(unknown)
    message(FATAL_ERROR "${NAME}: no suite of these names is listed: ${unknown}")
  endif()
endif()
file(WRITE ${OUT} "${text}")
