# set(KX_BENCH_LIBS_bench_<name> <libraries>) for each benchmark.
