set(KX_FUZZ_LIBS_fuzz_lists kx_lists)
