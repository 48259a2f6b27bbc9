// Cases of one CTest entry for the case runner's check: one ends the program as a sanitizer's report
// does, one never ends, one fails; the case after them must still run.
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Group, Passes) {}

TEST(Group, EndsTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
  char* volatile bytes = new char[4];
  delete[] bytes;
  volatile char freed = bytes[1]; // a use after free: the sanitizer reports it and ends the process
  (void)freed;
#endif
  std::abort();
}

TEST(Group, NeverEnds)
{
  for (;;) pause();
}

TEST(Group, Fails) { ADD_FAILURE() << "a plain failure"; }

TEST(Group, RunsLast) {}

} // namespace
