# The controller and the A4 module against kx-devsim on a pseudo-terminal; the controller's test
# fakes stand in for the windows.
find_package(GTest REQUIRED)
set(KX_BENCH_LIBS_bench_e2e_read kx_devices_a_series kx_controller kx_comm GTest::gtest)
set(KX_BENCH_SOURCES_bench_e2e_read ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
# kx-devsim is the simulator the benchmark starts.
set(KX_BENCH_DEFINITIONS_bench_e2e_read KX_DEVSIM_PATH="$<TARGET_FILE:kx-devsim>")
set(KX_BENCH_DEPENDS_bench_e2e_read kx-devsim)
