# The program's device modules, without page frames.
set(KX_FUZZ_LIBS_fuzz_eep kx_controller kx_devices)
