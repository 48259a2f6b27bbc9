set(KX_BENCH_LIBS_bench_serial kx_comm Qt6::Core)
