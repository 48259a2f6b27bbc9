/*
 * Compares and subtracts 32-bit millisecond ticks across the counter's wrap, and turns Windows
 * error codes into readable texts. The subtraction is run over a fixed table during static
 * initialisation, where mismatches are only counted and signalled. An error code is mapped to a C
 * library error number whose text is trimmed; codes without a table row get a fixed or hexadecimal
 * text.
 */
#include "foundation/ZelUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool TimeoutElapsed(uint32_t start, uint32_t timeout, uint32_t now)
{
  if (now < start) {
    // A smaller now counts as a wrap only when start lies in the upper half of the range and now
    // in the lower. Otherwise the clock is taken to have gone back, and the timeout as elapsed.
    const bool wrapped = (start & 0x80000000u) && !(now & 0x80000000u);
    if (!wrapped) return true;
    // Shifting both by half the range keeps their distance: start 0xFFFFFF00 and now 0x100 become
    // 0x7FFFFF00 and 0x80000100, 0x200 ticks apart.
    now += 0x80000000u;
    start -= 0x80000000u;
  }
  return now - start > timeout;
}

void DecWrap(uint32_t& x, uint32_t delta) { x -= delta; }

// The empty volatile asm and noinline keep calls to this from being optimised away.
__attribute__((noinline)) void SelfTestFailed() { asm volatile(""); }

int RunTickSelfTest(void (*decWrap)(uint32_t&, uint32_t))
{
  // Each row holds the start value, the amount to subtract and the expected result modulo 2^32.
  static constexpr uint32_t kCases[16][3] = {
      {0x70000000, 0x20000000, 0x50000000}, {0x70000000, 0x60000000, 0x10000000}, {0x70000000, 0x6FFFFFFF, 0x00000001},
      {0x70000000, 0x70000000, 0x00000000}, {0x70000000, 0x70000001, 0xFFFFFFFF}, {0x70000000, 0x90000000, 0xE0000000},
      {0x70000000, 0xF0000000, 0x80000000}, {0xF0000000, 0x20000000, 0xD0000000}, {0xF0000000, 0x60000000, 0x90000000},
      {0xF0000000, 0x6FFFFFFF, 0x80000001}, {0xF0000000, 0x70000000, 0x80000000}, {0xF0000000, 0x70000001, 0x7FFFFFFF},
      {0xF0000000, 0x90000000, 0x60000000}, {0xF0000000, 0xEFFFFFFF, 0x00000001}, {0xF0000000, 0xF0000000, 0x00000000},
      {0xF0000000, 0xF0000001, 0xFFFFFFFF}};
  int failed = 0;
  for (const auto& c : kCases) {
    uint32_t x = c[0];
    decWrap(x, c[1]);
    if (x != c[2]) {
      ++failed;
      SelfTestFailed();
    }
  }
  return failed;
}

namespace {
// Runs once when the program starts.
[[maybe_unused]] const int g_tickSelfTestFailures = RunTickSelfTest();
} // namespace

namespace {

// Windows error codes the program meets, with the C library error whose text fits them.
struct CodeText {
  uint32_t code;
  int err;
};
constexpr CodeText kCodeTexts[] = {
    {0, 0},           {2, ENOENT},       {3, ENOENT},     {4, EMFILE},  {5, EACCES},       {6, EBADF},
    {8, ENOMEM},      {15, ENODEV},      {20, ENODEV},    {21, EAGAIN}, {31, EIO},         {32, EBUSY},
    {55, ENODEV},     {80, EEXIST},      {87, EINVAL},    {112, ENOSPC}, {121, ETIMEDOUT}, {170, EBUSY},
    {183, EEXIST},    {995, ECANCELED},  {1167, ENODEV},
};

} // namespace

std::string TrimSystemErrorText(std::string Text)
{
  bool period = false;
  while (!Text.empty()) {
    const char c = Text.back();
    if (c == '.') {
      // "Failed. " ends as "Failed.", while "Wait..." stops here at once and stays whole.
      if (Text.size() >= 2 && Text[Text.size() - 2] == '.') break;
      period = true;
    } else if (c != '\r' && c != '\n' && c != ' ') {
      break;
    }
    Text.pop_back();
  }
  if (period) Text += '.';
  return Text;
}

std::string SystemErrorText(uint32_t Code)
{
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code != Code) continue;
    char buffer[256];
    // This form of strerror_r may return a static string and leave buffer unused, so only its
    // result counts; the by-value parameter copies it while buffer still exists.
    return TrimSystemErrorText(strerror_r(entry.err, buffer, sizeof buffer));
  }
  if (Code == 632) return "Parameter dwSize of the passed structure is not filled.";
  char text[24];
  std::snprintf(text, sizeof text, "Error %08X", static_cast<unsigned>(Code));
  return text;
}
