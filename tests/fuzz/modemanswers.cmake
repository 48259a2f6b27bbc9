set(KX_FUZZ_LIBS_fuzz_modemanswers kx_modem)
set(KX_FUZZ_SOURCES_fuzz_modemanswers ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
