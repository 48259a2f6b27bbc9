# The program's device modules with their page frames, and the samples as files to edit.
set(KX_FUZZ_LIBS_fuzz_cfgfile kx_controller kx_devices kx_devices_ui)
set(KX_FUZZ_DEFINITIONS_fuzz_cfgfile KX_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
