# The main window started and closed over a large settings file, with the controller's test module.
find_package(GTest REQUIRED)
set(KX_BENCH_LIBS_bench_settings kx_controller_ui kx_controller kx_comm GTest::gtest)
set(KX_BENCH_SOURCES_bench_settings ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
set(KX_BENCH_WIDGETS_bench_settings ON)
