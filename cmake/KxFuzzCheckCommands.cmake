# cmake -DCOMMANDS=<compile_commands.json> -DOUT=<file> -P KxFuzzCheckCommands.cmake
# Writes, one a line, the shell commands that check the fuzz targets' own sources (tests/fuzz/fuzz_*.cpp
# and the test support they compile) with the fuzz build's compiler and flags, without making code.
file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(text "")
foreach(i RANGE ${last})
  string(JSON command GET "${json}" ${i} command)
  string(JSON source GET "${json}" ${i} file)
  if(NOT command MATCHES " -o tests/fuzz/CMakeFiles/fuzz_[a-z0-9]+\\.dir/" OR source MATCHES "_autogen/")
    continue()
  endif()
  string(JSON dir GET "${json}" ${i} directory)
  string(REGEX REPLACE " -(o|MT|MF) [^ ]+| -MD" "" command "${command}")
  string(APPEND text "cd '${dir}' && ${command} -fsyntax-only\n")
endforeach()
file(WRITE ${OUT} "${text}")
