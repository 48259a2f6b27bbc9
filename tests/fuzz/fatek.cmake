set(KX_FUZZ_LIBS_fuzz_fatek kx_comm)
