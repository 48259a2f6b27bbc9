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
  # One CTest entry per executable: starting Qt under the sanitizers per test case costs more than the tests.
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
