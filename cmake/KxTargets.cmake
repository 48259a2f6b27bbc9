# kx_library(<folder> [DEPS libs...] [UI_DEPS libs...])
# Builds kx_<name> from <folder>/*.cpp (Qt Core only) and, when <folder>/ui has sources,
# kx_<name>_ui from them (Qt Widgets). <name> is the folder with "/" and "-" turned into "_".
function(kx_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  string(REGEX REPLACE "[/-]" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kx_${name} STATIC ${sources})
  target_include_directories(kx_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kx_${name} PUBLIC Qt6::Core ${ARG_DEPS})
  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(kx_${name}_ui STATIC ${ui_sources})
    target_link_libraries(kx_${name}_ui PUBLIC kx_${name} Qt6::Widgets ${ARG_UI_DEPS})
  endif()
endfunction()

# kx_test(<folder> LIBS libs...): one GoogleTest executable from tests/<folder>/*.cpp.
function(kx_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  string(REGEX REPLACE "[/-]" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} kx_testsupport GTest::gmock GTest::gtest)
  # One CTest entry per test suite, listed after each build: a crash hides one suite only, and a
  # suite runs as one process (starting Qt under the sanitizers per test case would cost more than
  # the tests). Before the first build the executable runs whole.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:test_${name}> -DNAME=${name} -DOUT=${suites}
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
