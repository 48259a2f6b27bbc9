/*
 * Holds the table of supported devices and the rules for what the user enters: phone number,
 * access code and name. A device id is found from the command line or a list position, and
 * TemplateResourceName joins it with a language prefix to name the template to load. The checks
 * keep no state and leave their input unchanged, so they can be called in any order. Phone checks
 * share one normalising step, so the verdict, the fault and the refused characters refer to the
 * same text.
 */
#include "wizard/WizardDevices.h"

#include "foundation/PhoneNumberArg.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace wizard {

namespace {

std::string Upper(std::string text)
{
  // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
  // above 127 have where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool AllOf(const std::string& text, const char* allowed)
{
  return std::all_of(text.begin(), text.end(),
                      [allowed](char c) { return std::string_view(allowed).find(c) != std::string_view::npos; });
}

} // namespace

const std::vector<WizardDevice>& Devices()
{
  // The row order is the list order that DeviceListIndex and DeviceIdOfListIndex translate. Names
  // must be in upper case, because the command line is raised to upper case before the comparison.
  static const std::vector<WizardDevice> table = {
      {"KX9-A", "B5_12_F0_A", {"KX9-A", "B5_12_F0_A"}},
      {"KX9-D", "B5_12_F0_D", {"KX9-D", "B5_12_F0_D"}},
      {"KX9-T", "B5_12_F0_T", {"KX9-T", "B5_12_F0_T"}},
      {"KX8", "A8_D3_80", {"KX8", "A8_D3_80"}},
      {"KXA8", "A8_D3_81", {"KXA8", "A8_D3_81"}},
      {"KXA7", "A4_D3_80", {"KXA7", "A4_D3_80"}},
      {"KXA7+KXA7EXP", "A4_D3_81", {"KXA7X", "KXA7EXP", "A4_D3_81"}},
  };
  return table;
}

CommandLineDevice DeviceFromCommandLine(const std::vector<std::string>& params)
{
  std::string given;
  bool any = false;
  for (const std::string& p : params) {
    const std::string upper = Upper(p);
    if (upper.rfind("/DEV=", 0) == 0) {
      // There is no early exit, so the last "/DEV=" wins; "/dev=kx8" gives "KX8" and so the id
      // "A8_D3_80".
      given = upper.substr(5);
      any = true;
    }
  }
  if (any) {
    for (const WizardDevice& d : Devices())
      for (const char* name : d.names)
        if (given == name) return {d.deviceId, false};
    // The family's id without its variant has no template of its own: its first variant serves it.
    if (given == "B5_12_F0") return {kDefaultDeviceId, false};
  }
  // The flag is true both when no device was given and when the given one is unknown, an empty
  // "/DEV=" included.
  return {kDefaultDeviceId, true};
}

int DeviceListIndex(const std::string& deviceId)
{
  const auto& table = Devices();
  for (size_t i = 0; i < table.size(); ++i)
    if (deviceId == table[i].deviceId) return int(i);
  return -1;
}

std::string DeviceIdOfListIndex(int index)
{
  const auto& table = Devices();
  // The -1 that DeviceListIndex returns for an unlisted id lands here as well.
  if (index < 0 || index >= int(table.size())) return kOutsideListDeviceId;
  return table[size_t(index)].deviceId;
}

bool PhoneNumberAccepted(const std::string& textUtf8)
{
  // The configuration tool takes it by the rule of every number a device calls; the devices hold
  // at most 20 digits.
  constexpr size_t kMaxDigits = 20;
  std::string number = NormalisePhoneText(textUtf8), refused;
  if (CallNumberFault(number, refused) != PhoneFault::None) return false;
  // A leading "+" is not counted, so "+" with 20 digits passes and 21 digits fail.
  // PhoneNumberFault does not add this limit, so it can report None for a number refused here.
  return number.size() - (number[0] == '+' ? 1 : 0) <= kMaxDigits;
}

PhoneFault PhoneNumberFault(const std::string& textUtf8)
{
  std::string refused;
  return CallNumberFault(NormalisePhoneText(textUtf8), refused);
}

std::string PhoneNumberRefusedCharacters(const std::string& textUtf8)
{
  std::string refused;
  CallNumberFault(NormalisePhoneText(textUtf8), refused);
  return refused;
}

std::u16string LettersTheDeviceLacks(const std::u16string& name)
{
  std::u16string lacking;
  for (char16_t ch : name) {
    bool missing = false;
    // Converting one UTF-16 unit per call ties the missing flag to that unit; each lacking one is
    // listed once, in order of first appearance.
    WideToCodePage(std::u16string_view(&ch, 1), kDeviceCodePage, missing);
    if (missing && lacking.find(ch) == std::u16string::npos) lacking += ch;
  }
  return lacking;
}

bool AccessCodeAccepted(const std::string& text)
{
  const std::string code = Trimmed(text);
  // AllOf is true for an empty text, hence the separate test. Blanks around the code are tolerated
  // here.
  return !code.empty() && code.size() <= 20 && AllOf(code, "0123456789");
}

std::string ReplacePlaceholder(const std::string& text, const std::string& pattern, const std::string& value)
{
  // An empty pattern would match at the same position for ever.
  if (pattern.empty()) return text;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
    out.append(text, from, at - from);
    out += value;
    // The search resumes behind the match in the source text, so a value that contains the pattern
    // is not expanded again.
    from = at + pattern.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string FillExamplePlaceholders(const std::string& text, const std::string& code, const std::string& phone)
{
  return ReplacePlaceholder(ReplacePlaceholder(text, "%ACODE%", Trimmed(code)), "%PHONE%", Trimmed(phone));
}

std::string TemplateResourceName(int languageId, const std::string& deviceId)
{
  // Without the parentheses the id would be joined to "ENU_" only. Id 1029 with "A4_D3_80" gives
  // "CSY_A4_D3_80".
  return (languageId == 1029 ? "CSY_" : "ENU_") + deviceId;
}

std::string FirstUserCodeOf(const std::string& stored)
{
  // Stricter than AccessCodeAccepted: a stored " 1234" has a blank and yields the default code.
  return AccessCodeAccepted(stored) && stored == Trimmed(stored) ? stored : kDefaultFirstUserCode;
}

} // namespace wizard
