# The dial and prefix rules, the command line, the terminal's mask and the lists' pastes.
set(KX_FUZZ_LIBS_fuzz_typedtext kx_controller kx_lists kx_widgets kx_model)
