set(KX_FUZZ_LIBS_fuzz_fatek kx_comm)
set(KX_FUZZ_SOURCES_fuzz_fatek ${CMAKE_SOURCE_DIR}/tests/support/FakeCommChannel.cpp)
