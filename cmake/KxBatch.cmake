# Shared by kx_unity (KxTargets.cmake) and the clang check of the fuzz targets (KxFuzzCheckCommands.cmake).

# kx_even_batch(<out> <count> <limit>): the size of each of the fewest batches of at most <limit> that
# hold <count> sources evenly: 17 sources under 16 make batches of 9 and 8 rather than 16 and 1.
function(kx_even_batch out count limit)
  math(EXPR batches "(${count} + ${limit} - 1) / ${limit}")
  if(batches EQUAL 0)
    set(batches 1)
  endif()
  math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  set(${out} ${size} PARENT_SCOPE)
endfunction()

# kx_fuzz_renamed(<before> <after> <name>): the lines around a fuzz target's include in a unit of
# several: its entry points take names of their own (kx_fuzz_one_<name>, kx_fuzz_init_<name>), the
# names the replay program calls.
function(kx_fuzz_renamed before after name)
  set(${before} "#define LLVMFuzzerTestOneInput kx_fuzz_one_${name}\n#define LLVMFuzzerInitialize kx_fuzz_init_${name}\n"
      PARENT_SCOPE)
  set(${after} "#undef LLVMFuzzerTestOneInput\n#undef LLVMFuzzerInitialize\n" PARENT_SCOPE)
endfunction()
