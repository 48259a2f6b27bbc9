# cmake -DROOT=<source tree> -P CheckLayering.cmake
# Reads the #include lines of every source folder and fails on an include that points upwards in
#   platform -> foundation -> model -> comm -> protocol -> modem -> widgets -> lists -> analog
#   -> controller -> reports -> devices -> app
# where each folder's ui/ sits above its logic and logic never includes a ui/ header. The wizard is a
# program of its own on the foundation: it stands right above it, and only app/ and tests include it. A test folder
# tests/<folder> and app/ stand at their folder's ui level; tools, tests/support, bench and the fuzz targets
# stand on top and are not checked. The device families below devices/ are ranked among themselves too.
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(ranks platform 0 foundation 2 wizard 3 model 4 comm 6 protocol 8 modem 10 widgets 12 lists 14 analog 16
          controller 18 reports 20 devices 22 app 24)

# Within devices/, each family stands on the ones named after it (the frame kit in pages/ under all); the
# table of modules and the frames' factory in devices/ itself stand on every family. A family never
# includes a sibling it does not build on, nor devices/ itself.
set(device_family_bases "pages:" "a-series:pages" "legacy:pages" "b5:a-series,pages" "adc-term:legacy,pages")

# The family of a path below devices/ ("devices/b5/X.h" -> b5; "devices/ui/X.h", "devices/X.h" -> "-",
# devices/ itself); empty for a path outside devices/.
function(device_family_of path out)
  set(family "")
  if(path MATCHES "^devices/([^/]+)/")
    set(family ${CMAKE_MATCH_1})
    if(family STREQUAL "ui")
      set(family "-")
    endif()
  elseif(path MATCHES "^devices/")
    set(family "-")
  endif()
  set(${out} "${family}" PARENT_SCOPE)
endfunction()

# True when a file of family `from` may include one of family `to`.
function(device_family_may from to out)
  set(ok 0)
  if(from STREQUAL to OR from STREQUAL "-" OR to STREQUAL "")
    set(ok 1)
  else()
    foreach(entry IN LISTS device_family_bases)
      if(entry MATCHES "^${from}:(.*)$")
        string(REPLACE "," ";" bases "${CMAKE_MATCH_1}")
        list(FIND bases "${to}" at)
        if(NOT at EQUAL -1)
          set(ok 1)
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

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
  # Tests of a family may use every family, as the tests of devices/ do.
  set(from_family "")
  if(NOT from_test)
    device_family_of("${file}" from_family)
  endif()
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
    elseif(from_family)
      device_family_of("${target}" to_family)
      device_family_may("${from_family}" "${to_family}" may)
      if(NOT may)
        list(APPEND faults "${file}: ${target}")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the folder order:\n  ${text}")
endif()
message(STATUS "folder order kept")
