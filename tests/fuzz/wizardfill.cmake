# The wizard's fill and its templates, and the configuration tool's device modules without page frames.
set(KX_FUZZ_LIBS_fuzz_wizardfill kx_wizard kx_wizard_templates kx_controller kx_devices)
