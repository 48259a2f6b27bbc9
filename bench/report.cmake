set(KX_BENCH_LIBS_bench_report kx_devices_a_series)
set(KX_BENCH_DEFINITIONS_bench_report
    KX_REPORT_FIXTURE="${CMAKE_SOURCE_DIR}/tests/devices/a-series/reports/A4D381-full.xml")
