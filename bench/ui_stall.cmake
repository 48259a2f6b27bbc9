# The whole program's main window with every device module and frame, against kx-devsim.
set(KX_BENCH_LIBS_bench_ui_stall kx_controller_ui kx_devices_ui)
set(KX_BENCH_WIDGETS_bench_ui_stall ON)
set(KX_BENCH_DEFINITIONS_bench_ui_stall KX_DEVSIM_PATH="$<TARGET_FILE:kx-devsim>")
set(KX_BENCH_DEPENDS_bench_ui_stall kx-devsim)
