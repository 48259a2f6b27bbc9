#include "controller/DialRefusal.h"

#include "controller/VUniModule.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelFormat.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"

#include <QString>

namespace {

// The characters of the number as the user gave it that the modem cannot dial, each once: whole
// characters, not the bytes of the interface's text ("č", a letter its code page lacks).
std::u16string UndialableCharacters(const std::string& given)
{
  std::u32string refused;
  for (const char32_t c : QString::fromStdU16String(platform::UiToWide(given)).toUcs4()) {
    std::string byRule;
    if (c < 0x80) DialNumber(std::string(1, char(c)), byRule);
    if ((c >= 0x80 || !byRule.empty()) && refused.find(c) == std::u32string::npos) refused += c;
  }
  return QString::fromUcs4(refused.data(), qsizetype(refused.size())).toStdU16String();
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
  // The number as given, but a control character in it by its code: the line is shown whole.
  return FormatArgs(text, {TVarRec(platform::ControlsAsCodes(given)),
                           TVarRec(platform::QuotedCharacters(UndialableCharacters(given)))});
}
