# cmake -DROOT=<source tree> -P CheckLayering.cmake
# Reads the #include lines of every source folder and fails on an include that points upwards in
#   platform -> foundation -> model -> comm -> protocol -> modem -> widgets -> lists -> analog
#   -> controller -> reports -> devices -> app
# where each folder's ui/ sits above its logic and logic never includes a ui/ header. The wizard is a
# program of its own on the foundation: it stands right above it, and only app/ and tests include it. A test folder
# tests/<folder> and app/ stand at their folder's ui level; tools, tests/support, bench and the fuzz targets
# stand on top and are not checked.
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(ranks platform 0 foundation 2 wizard 3 model 4 comm 6 protocol 8 modem 10 widgets 12 lists 14 analog 16
          controller 18 reports 20 devices 22 app 24)

function(rank_of folder out)
  list(FIND ranks "${folder}" at)
  if(at EQUAL -1)
    set(${out} "" PARENT_SCOPE)
  else()
    math(EXPR next "${at} + 1")
    list(GET ranks ${next} r)
    set(${out} ${r} PARENT_SCOPE)
  endif()
endfunction()

# The folder and the ui flag of a path relative to the root ("comm/ui/X.h" -> comm 1).
function(place_of path folder_out ui_out)
  string(REPLACE "/" ";" parts "${path}")
  list(GET parts 0 folder)
  set(ui 0)
  if(path MATCHES "/ui/")
    set(ui 1)
  endif()
  set(${folder_out} ${folder} PARENT_SCOPE)
  set(${ui_out} ${ui} PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
foreach(file IN LISTS files)
  if(file MATCHES "^(build|tools|bench|tests/support|tests/fuzz|tests/layering)/")
    continue()
  endif()
  set(from_test 0)
  if(file MATCHES "^tests/([^/]+)/")
    set(from ${CMAKE_MATCH_1})
    set(from_ui 1)
    set(from_test 1)
  else()
    place_of("${file}" from from_ui)
    # A program's main starts windows: it stands at the ui level of its folder.
    if(from STREQUAL "app")
      set(from_ui 1)
    endif()
  endif()
  rank_of("${from}" from_rank)
  if(from_rank STREQUAL "")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
    place_of("${target}" to to_ui)
    rank_of("${to}" to_rank)
    if(to_rank STREQUAL "")
      continue()
    endif()
    if(to_rank GREATER from_rank OR (to_ui AND NOT from_ui)
       OR (to STREQUAL "wizard" AND NOT from MATCHES "^(wizard|app)$" AND NOT from_test))
      list(APPEND faults "${file}: ${target}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the folder order:\n  ${text}")
endif()
message(STATUS "folder order kept")
