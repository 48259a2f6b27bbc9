set(KX_FUZZ_LIBS_fuzz_kx7frame kx_protocol)
set(KX_FUZZ_SOURCES_fuzz_kx7frame ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
