set(KX_FUZZ_LIBS_fuzz_gsmanswers kx_modem)
set(KX_FUZZ_SOURCES_fuzz_gsmanswers ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
