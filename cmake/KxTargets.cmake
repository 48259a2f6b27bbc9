# kx_unity(<target>): with KX_UNITY, the target's .cpp files compile in batches, one unit per batch:
# most of a unit's cost is parsing the Qt, standard and shared headers, paid once per batch then
# (measured: two test batches of eight cost 56 s apart and 34 s as one). A target's sources are spread
# evenly over the fewest batches of at most KX_UNITY_BATCH files.
# The batch files include the sources by relative path (CMake's own unity files name them absolutely),
# so that a clone in another folder still hits the compiler cache. File-local names must be unique
# within a target. Call it in the folder that made the target. A source's KX_UNITY_BEFORE and
# KX_UNITY_AFTER properties are lines its batch holds around its include.
include(KxBatch)
function(kx_unity target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  # A source marked SKIP_UNITY_BUILD_INCLUSION compiles alone.
  set(alone "")
  foreach(src IN LISTS sources)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${src})
    endif()
  endforeach()
  if(alone)
    list(REMOVE_ITEM sources ${alone})
  endif()
  if(NOT KX_UNITY OR NOT sources)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batches "")
  set(content "")
  set(options "")
  set(count 0)
  list(LENGTH sources left)
  kx_even_batch(size ${left} ${KX_UNITY_BATCH})
  foreach(src IN LISTS sources)
    get_source_file_property(before ${src} KX_UNITY_BEFORE)
    get_source_file_property(after ${src} KX_UNITY_AFTER)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${dir} ${src})
    if(before)
      string(APPEND content "${before}")
    endif()
    string(APPEND content "#include \"${rel}\"\n")
    if(after)
      string(APPEND content "${after}")
    endif()
    # A source's own options (kx_gcc12_false_positive) apply to its batch.
    get_source_file_property(own ${src} COMPILE_OPTIONS)
    if(own)
      list(APPEND options ${own})
    endif()
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(count EQUAL size OR left EQUAL 0)
      list(LENGTH batches n)
      set(batch ${dir}/batch_${n}.cpp)
      # Rewritten only when the list changed, so a reconfigure recompiles nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
      list(APPEND batches ${batch})
      if(options)
        list(REMOVE_DUPLICATES options)
        set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS "${options}")
      endif()
      set(content "")
      set(options "")
      set(count 0)
    endif()
  endforeach()
  set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# kx_library(<folder> [DEPS libs...] [UI_DEPS libs...])
# Builds kx_<name> from <folder>/*.cpp (Qt Core only) and, when <folder>/ui has sources,
# kx_<name>_ui from them (Qt Widgets). <name> is the folder with "/" and "-" turned into "_".
function(kx_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  string(REGEX REPLACE "[/-]" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kx_${name} STATIC ${sources})
  kx_unity(kx_${name})
  target_include_directories(kx_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kx_${name} PUBLIC Qt6::Core ${ARG_DEPS})
  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(kx_${name}_ui STATIC ${ui_sources})
    kx_unity(kx_${name}_ui)
    target_link_libraries(kx_${name}_ui PUBLIC kx_${name} Qt6::Widgets ${ARG_UI_DEPS})
  endif()
endfunction()

# kx_test(<folder> LIBS libs... [ROWS suites...] [JOINED suites...] [WAITS suites...] [WINDOWS suites...]
#         [BOUNDS suite=seconds...]): one GoogleTest executable from tests/<folder>/*.cpp.
# ROWS names the parameterised suites whose rows are slow (a row per device type): one CTest entry per
# row. JOINED names suites of ROWS whose rows of one name share that entry (one start for a row's
# tests of all of them).
# WAITS names the suites that spend their time waiting on a line or a timer rather than computing: they
# are labelled "waits", and scripts/run-tests.sh runs them beside the others instead of in a core's turn.
# WINDOWS names the suites that drive the program's main window: one CTest entry per up to eight test
# cases (a suite in WAITS alone: one per test case; one in both is labelled and runs in eights). BOUNDS gives a suite's longest case, by its own waits, in seconds (cmake/KxListSuites.cmake).
function(kx_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ROWS;JOINED;WAITS;WINDOWS;BOUNDS" ${ARGN})
  string(REGEX REPLACE "[/-]" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  # Tests compile in batches too (KX_UNITY); a source whose file-local names clash with another's is
  # marked SKIP_UNITY_BUILD_INCLUSION in its folder before kx_test.
  kx_unity(test_${name})
  if(KX_SANITIZE)
    # A test's own code runs once per run: optimising it costs more compile time than it saves.
    # Its own sanitizer checks and line tables would cost over a third of its compile time again; the
    # libraries under test keep theirs (and the build's optimisation), and the allocator stays checked.
    target_compile_options(test_${name} PRIVATE -O0 -fno-sanitize=address,undefined -g0)
  endif()
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} kx_testsupport GTest::gmock GTest::gtest)
  # The CTest entries (up to eight plain suites, a row of a parameterised one, a case of a waiting
  # suite, up to eight cases of a window suite), listed after each build: a crash or a hang names its
  # case and hides no other. Before the first build the executable runs whole.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  string(REPLACE ";" "," table_suites "${ARG_ROWS}")
  string(REPLACE ";" "," joined "${ARG_JOINED}")
  string(REPLACE ";" "," waits "${ARG_WAITS}")
  string(REPLACE ";" "," windows "${ARG_WINDOWS}")
  string(REPLACE ";" "," bounds "${ARG_BOUNDS}")
  # An entry of several cases runs under the case runner, which names a case that crashes or hangs
  # and runs the entry's other cases on.
  add_dependencies(test_${name} kx-case-runner)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:test_${name}> -DNAME=${name} -DOUT=${suites}
            -DRUNNER=$<TARGET_FILE:kx-case-runner>
            "-DROWS=${table_suites}" "-DJOINED=${joined}" "-DWAITS=${waits}" "-DWINDOWS=${windows}" "-DBOUNDS=${bounds}" -DSHOTS=${CMAKE_BINARY_DIR}/screenshots
            -P ${CMAKE_SOURCE_DIR}/cmake/KxListSuites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [=[${suites}]=])\n"
    "  include([=[${suites}]=])\n"
    "else()\n"
    "  add_test([=[${name}]=] [=[$<TARGET_FILE:test_${name}>]=])\n"
    "endif()\n")
  file(GENERATE OUTPUT ${include_file}.gen INPUT ${include_file})
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file}.gen)
endfunction()

# kx_gcc12_false_positive(<warning> <sources...>): GCC 12's optimiser reports false positives of
# -W<warning> (-Wrestrict, -Warray-bounds) in the standard library's string code once it is inlined
# into these sources (e.g. "text" + std::string); the warning is silenced for them only, and only in
# the optimised builds where it arises, so that a real one still stands out. Call it in the folder of
# the sources, before the folder's kx_library.
function(kx_gcc12_false_positive warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Wno-${warning}>)
  endif()
endfunction()
