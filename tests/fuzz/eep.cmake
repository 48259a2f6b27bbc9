set(KX_FUZZ_LIBS_fuzz_eep kx_model)
