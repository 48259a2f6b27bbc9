#include "controller/DialRefusal.h"

#include "controller/VUniModule.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelFormat.h"

#include <cstdint>
#include <cstdio>

namespace {

// Each character quoted, a control character by its code.
std::string QuotedCharacters(const std::string& chars)
{
  std::string text;
  for (const char c : chars) {
    if (!text.empty()) text += ", ";
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", unsigned(uint8_t(c)));
      text += code;
    } else {
      text += std::string("\"") + c + "\"";
    }
  }
  return text;
}

} // namespace

std::string DialRefusal(const std::string& given, bool commandLine, std::string& dial)
{
  std::string refused;
  dial = DialNumber(given, refused);
  if (dial.empty()) {
    return commandLine ? VUniModule::Text("PhoneEmpty", "Za /PHONE= chybí číslo: zadejte volané číslo jako /PHONE=číslo.")
                       : VUniModule::Text("DialEmpty", "Není zadáno volané číslo; nic nebylo vytočeno.");
  }
  if (refused.empty()) return {};
  // Refused before the dial, where it would read as a call the network did not connect.
  const std::string text =
      commandLine ? VUniModule::Text("PhoneUndialable",
                                     "Číslo %1 zadané za /PHONE= obsahuje znaky, které modem nevytočí: %2. Zadejte je bez nich.")
                  : VUniModule::Text("DialUndialable", "Číslo %1 obsahuje znaky, které modem nevytočí: %2. Nic nebylo vytočeno.");
  return FormatArgs(text, {TVarRec(given), TVarRec(QuotedCharacters(refused))});
}
