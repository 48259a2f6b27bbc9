# The controller and the A4 module loading a file; the controller's test fakes stand in for the windows.
find_package(GTest REQUIRED)
set(KX_BENCH_LIBS_bench_cfgload kx_devices_a_series kx_controller kx_comm GTest::gtest)
set(KX_BENCH_SOURCES_bench_cfgload ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
