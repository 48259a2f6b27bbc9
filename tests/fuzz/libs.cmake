# set(KX_FUZZ_LIBS_fuzz_<name> <libraries>) for each fuzz target.
