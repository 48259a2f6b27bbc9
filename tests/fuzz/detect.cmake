set(KX_FUZZ_LIBS_fuzz_detect kx_protocol)
set(KX_FUZZ_SOURCES_fuzz_detect ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
