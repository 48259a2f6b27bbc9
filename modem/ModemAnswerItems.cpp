/*
 * Splits in one pass with a quote flag and a bracket depth; a comma separates only outside both,
 * and empty text gives one empty item.
 */
#include "modem/ModemAnswerItems.h"

std::vector<std::string> AnswerItems(const std::string& text)
{
  std::vector<std::string> out(1);
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '(') ++depth, out.back() += c;
    else if (!quoted && c == ')') --depth, out.back() += c;
    else if (!quoted && depth <= 0 && c == ',') out.emplace_back();
    else if (quoted || (c != ' ' && c != '\r' && c != '\n')) out.back() += c;
  }
  return out;
}
