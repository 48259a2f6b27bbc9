# libxml2 is the yardstick only; the program does not use it.
find_package(LibXml2 REQUIRED)
set(KX_BENCH_LIBS_bench_xml kx_foundation LibXml2::LibXml2)
