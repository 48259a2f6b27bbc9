set(KX_BENCH_LIBS_bench_protocol kx_protocol kx_devsim kx_comm)
# The engine rig runs on the tests' fake clock and fake channel.
set(KX_BENCH_SOURCES_bench_protocol ${CMAKE_SOURCE_DIR}/tests/support/FakeClock.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
