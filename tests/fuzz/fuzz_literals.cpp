// Literal, token, name-value, INI-merge and wildcard readers on arbitrary bytes: no crash, no hang,
// and literals written by TextToLiteralEx read back unchanged.
#include "FuzzScaffold.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelWildcard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

// Splits at each LF and drops it, while a CR stays in its line. Text ending in LF yields a last
// empty line, so "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  // Runs one step past the last character so that the piece after the final LF is stored too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input(fuzz::Text(data, size));

  (void)LiteralToText(input);
  const std::string literal = TextToLiteralEx(input, true);
  Check(LiteralToText(literal) == input);
  int pos = 0;
  std::string token;
  NextToken(pos, literal, token);
  // The whole literal has to be read as one token, whatever separators the input holds.
  Check(token == input);

  pos = 0;
  while (pos < static_cast<int>(input.size())) {
    const int before = pos;
    NextToken(pos, input, token);
    // A call that leaves pos unmoved would loop here for good, so it fails at once.
    Check(pos > before);
  }

  std::string rest = input;
  int valuePos = 0;
  for (;;) {
    const size_t before = rest.size();
    CutNameValue(rest, valuePos, token);
    // Unchanged length is the only way out, which also covers a rest already empty.
    if (rest.size() == before) break;
  }

  const size_t half = input.size() / 2;
  const std::string first = input.substr(0, half), second = input.substr(half);
  std::vector<std::string> target = Lines(first);
  MergeIniLines(target, Lines(second), size % 2 == 0, {"x*"});

  pos = 0;
  const char* pattern = first.c_str();
  const int order = CompareWildcard(pos, second, pattern, ";");
  Check(order >= -2 && order <= 2);
  (void)MatchWildcard(first, second);
  return 0;
}
