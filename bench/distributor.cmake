set(KX_BENCH_LIBS_bench_distributor kx_comm)
set(KX_BENCH_SOURCES_bench_distributor ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
