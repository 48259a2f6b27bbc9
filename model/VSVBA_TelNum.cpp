#include "model/VSVBA_TelNum.h"

#include "foundation/HexText.h"
#include "foundation/NationalNumbers.h"
#include "foundation/Utf8Text.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/ValueCodings.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"

#include <QString>

#include <algorithm>

namespace {

constexpr uint8_t NoDigit = 0xFF;
constexpr int MaxDigits = kMaxPhoneDigits;

// Up to and including the first zero byte.
int MeasureZeroTerminated(VConfigByteArray& image, int position, int source, bool& missing, bool terminatorAlone)
{
  int count = 0;
  for (int p = position;; ++p) {
    if (!image.HasByte(source, p)) {
      if (terminatorAlone && missing && count == 0) return 1;
      image.FlagFault(missing);
      return count;
    }
    ++count;
    if (image.GetByte(source, p) == 0) return count;
  }
}

// Digit codes and type of address of a typed number, shared by both memory forms. `accepts` says
// which characters are phone digits in the form.
struct TypedNumber {
  std::string codes;  // one code per char
  uint8_t ownType = 0x81; // what the number itself says, without a ",n"
  uint8_t type = 0x81;
};

// The number is normalised first (separators dropped, "00" as "+"). A number beyond MaxDigits, a
// first character that is no phone digit or a stray character sets error: the digits before it
// are only shown, never stored.
template <class Accepts> bool ParseTyped(std::string_view typed, bool& error, TypedNumber& n, Accepts accepts)
{
  error = false;
  // Only the number is cleaned; the type after its comma is taken as it stands.
  const size_t comma = typed.find(',');
  const std::string text = NormalisePhoneText(typed.substr(0, comma));
  if (text.empty()) {
    error = comma != std::string_view::npos;
    return false;
  }
  if (text[0] != '+' && accepts(text[0]) == NoDigit) {
    error = true;
    return false;
  }
  size_t i = 0;
  n.ownType = text[0] == '+' ? 0x91 : 0x81;
  if (text[0] == '+') ++i;
  n.type = n.ownType;
  for (; i < text.size(); ++i) {
    const uint8_t code = accepts(text[i]);
    if (code != NoDigit && int(n.codes.size()) == MaxDigits) {
      error = true;
      break;
    }
    if (code != NoDigit) {
      n.codes += char(code);
      continue;
    }
    error = true;
    break;
  }
  if (comma != std::string_view::npos && !error) {
    const int given = PhoneTypeOfText(typed.substr(comma + 1));
    if (given < 0) error = true;
    else n.type = uint8_t(given);
  }
  // The device calls it or sends it SMS: the rule of every number to call holds.
  if (std::string refused; CallNumberFault(text, refused) != PhoneFault::None) error = true;
  return true;
}

uint8_t OpenDigit(char ch)
{
  switch (ch) {
  case '*': return 10;
  case '#': return 11;
  case '+': return 12;
  case 'B': return 13;
  case 'D': return 14;
  default: return (ch >= '0' && ch <= '9') ? uint8_t(ch - '0') : NoDigit;
  }
}

char OpenDigitShown(char ch)
{
  switch (ch) {
  case 'A': return '*';
  case 'B': return '#';
  case 'C': return '+';
  case 'D': return 'B';
  case 'E': return 'D';
  default: return (ch >= '0' && ch <= '9') ? ch : '?';
  }
}

std::string PduForm(const std::string& codes, uint8_t type)
{
  std::string out{char(~uint8_t(codes.size())), char(~type)};
  for (size_t i = 0; i < codes.size(); i += 2) {
    const uint8_t high = i + 1 < codes.size() ? uint8_t(codes[i + 1]) : 15;
    out += char(~uint8_t(high << 4 | uint8_t(codes[i])));
  }
  return out + '\0';
}

std::string OpenForm(const std::string& codes, uint8_t type)
{
  std::string out{HexDigitChar(codes.size() >> 4), HexDigitChar(codes.size() & 15), HexDigitChar(type >> 4),
                  HexDigitChar(type & 15)};
  for (size_t i = 0; i < codes.size(); i += 2) {
    out += i + 1 < codes.size() ? HexDigitChar(uint8_t(codes[i + 1])) : 'F';
    out += HexDigitChar(uint8_t(codes[i]));
  }
  return out + '\0';
}

std::string TypeSuffix(int type) { return (type == 0x91 || type == 0x81) ? "" : "," + std::to_string(type); }

// No country's whole numbers are shorter (ShortestWholeNumber): shorter ones stay national.
constexpr int kLongestLeftNational = 7;

int HexPair(std::string_view bytes, size_t at)
{
  if (bytes.size() < at + 2) return -1;
  const int hi = HexDigitValue(bytes[at], -1);
  const int lo = HexDigitValue(bytes[at + 1], -1);
  return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

} // namespace

VSVBA_TelNumPDU::VSVBA_TelNumPDU(VSetting* parent) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_TelNumPDU2Eep>(*this));
  SetInitialValue(std::string(1, '\0'));
}

int VSVBA_TelNumPDU2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  return MeasureZeroTerminated(image, position, source, missing, false);
}

VSVBA_TelNumOpen::VSVBA_TelNumOpen(VSetting* parent) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_TelNumOpen2Eep>(*this));
  SetInitialValue(std::string(1, '\0'));
}

int VSVBA_TelNumOpen2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  return MeasureZeroTerminated(image, position, source, missing, true);
}

std::string TelNumPduTextToBytes(std::string_view text, bool& error)
{
  TypedNumber n;
  if (!ParseTyped(text, error, n, [](char ch) { return PhoneDigitValue(ch, NoDigit); })) return std::string(1, '\0');
  // Type 255 would be stored as a zero byte, which ends the number in the memory and shifts
  // everything laid out after it.
  if (n.type == 0xFF) {
    error = true;
    n.type = n.ownType;
  }
  return PduForm(n.codes, n.type);
}

std::string TelNumPduBytesToText(std::string_view bytes)
{
  if (bytes.empty()) return "?";
  if (bytes.size() == 1) return {};
  const int type = uint8_t(~uint8_t(bytes[1]));
  std::string text = type == 0x91 ? "+" : "";
  const int digits = std::clamp<int>(uint8_t(~uint8_t(bytes[0])), 0, std::max(0, 2 * (int(bytes.size()) - 3)));
  for (int i = 0; i < digits; ++i) {
    const uint8_t b = uint8_t(~uint8_t(bytes[2 + i / 2]));
    text += PhoneDigitChar(i % 2 == 0 ? b & 15 : b >> 4);
  }
  return text + TypeSuffix(type);
}

std::string TelNumOpenTextToBytes(std::string_view text, bool& error)
{
  TypedNumber n;
  if (!ParseTyped(text, error, n, OpenDigit)) return std::string(1, '\0');
  return OpenForm(n.codes, n.type);
}

std::string TelNumOpenBytesToText(std::string_view bytes)
{
  if (bytes.empty()) return "?";
  if (bytes.size() <= 3) return {};
  const int count = HexPair(bytes, 0);
  const int digits = std::clamp(count, 0, std::max(0, int(bytes.size()) - 5));
  const int type = HexPair(bytes, 2);
  std::string text = type == 0x91 ? "+" : "";
  for (int i = 0; i < digits; ++i) text += OpenDigitShown(bytes[i % 2 == 0 ? 5 + i : 3 + i]);
  return type < 0 ? text : text + TypeSuffix(type);
}

namespace {

// The fault of a number's own part (a ",type" is the field's), judged as whole UTF-8 characters.
PhoneFault FaultOfTyped(const std::string& textUtf8, std::string& refused)
{
  return CallNumberFault(NormalisePhoneText(std::string_view(textUtf8).substr(0, textUtf8.find(','))), refused);
}

} // namespace

void ReportRefusedPhoneNumber(const std::string& text)
{
  // A control character is shown by its code, never raw in the box.
  std::string refused;
  const PhoneFault fault = FaultOfTyped(platform::UiToQString(text).toStdString(), refused);
  const std::string shown = platform::ControlsAsCodes(text);
  std::string line;
  const PhoneFaultReason reason = PhoneFaultReasonOf(fault);
  if (fault == PhoneFault::Characters) {
    line = FormatArgs(modelsvc::SuffixedText("EEPROM", "PhoneNumberRefusedChars",
                                             "Telefonní číslo „%1“ nelze zapsat: obsahuje znaky, které zařízení "
                                             "nevolá: %3. Smí mít nejvýš %2 číslic, jen číslice a + na začátku "
                                             "(mezery a pomlčky se vynechají). Číslo nebylo převzato, platí dosavadní."),
                      {shown, kMaxPhoneDigits, platform::QuotedCharacters(Utf8ToWide(refused))});
  } else if (fault == PhoneFault::ServiceCode) {
    line = FormatArgs(modelsvc::SuffixedText("EEPROM", "PhoneNumberServiceCode",
                                             "Telefonní číslo „%1“ nelze zapsat: začíná „*“ nebo „#“, je to kód "
                                             "služby sítě, ne číslo k volání. Číslo nebylo převzato, platí dosavadní."),
                      {shown});
  } else if (*reason.key) {
    line = FormatArgs(modelsvc::SuffixedText("EEPROM", "PhoneNumberRefusedWhy",
                                             "Telefonní číslo „%1“ nelze zapsat: %2. Číslo nebylo převzato, platí "
                                             "dosavadní."),
                      {shown, modelsvc::SuffixedText("Texts", reason.key, reason.textUtf8)});
  } else {
    line = FormatArgs(modelsvc::SuffixedText("EEPROM", "PhoneNumberRefused",
                                             "Telefonní číslo „%1“ nelze zapsat: smí mít nejvýš %2 číslic, "
                                             "jen číslice a + na začátku (mezery a pomlčky se "
                                             "vynechají). Číslo nebylo převzato, platí dosavadní."),
                      {shown, kMaxPhoneDigits});
  }
  modelsvc::AppBox(line, MB_ICONWARNING);
}

void ReportRefusedPhoneLoad(const std::string& where, const std::string& textUtf8)
{
  std::string refused;
  switch (FaultOfTyped(textUtf8, refused)) {
  case PhoneFault::Characters: ReportRefusedText(where, textUtf8, Utf8ToWide(refused)); return;
  case PhoneFault::NoDigit: ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8, TLoadProblem::lrPhoneNoDigit); return;
  case PhoneFault::ServiceCode:
    ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8, TLoadProblem::lrPhoneServiceCode);
    return;
  case PhoneFault::Extension:
    ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8, TLoadProblem::lrPhoneExtension);
    return;
  case PhoneFault::SecondNumber:
    ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8, TLoadProblem::lrPhoneSecondNumber);
    return;
  case PhoneFault::UnknownCountry:
    ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8, TLoadProblem::lrPhoneNoCountry);
    return;
  case PhoneFault::None:
  case PhoneFault::Empty: break;
  }
  ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8);
}

PhoneFault PhoneFaultOfReason(TLoadProblem::TReason reason)
{
  switch (reason) {
  case TLoadProblem::lrPhoneNoDigit: return PhoneFault::NoDigit;
  case TLoadProblem::lrPhoneServiceCode: return PhoneFault::ServiceCode;
  case TLoadProblem::lrPhoneExtension: return PhoneFault::Extension;
  case TLoadProblem::lrPhoneSecondNumber: return PhoneFault::SecondNumber;
  case TLoadProblem::lrPhoneNoCountry: return PhoneFault::UnknownCountry;
  default: return PhoneFault::None;
  }
}

// ---------------------------------------------------------------------------------------------

VValidatorNumToInternumPDU::VValidatorNumToInternumPDU(VSettingBit& bit, VSettingVarByteArray* number,
                                                       VSettingVarByteArray* countryPrefix)
    : VSettingBitDependant(bit), Number(number), CountryPrefix(countryPrefix)
{
}

bool VValidatorNumToInternumPDU::GetValue()
{
  auto* bit = dynamic_cast<VSettingBit*>(Parent());
  return bit && bit->GetValue();
}

bool VValidatorNumToInternumPDU::Converts()
{
  auto* bit = dynamic_cast<VSettingBit*>(Parent());
  // What the device holds is shown as it holds it; only typed or loaded numbers are converted.
  if (!bit || !Number || Number->HoldsReadValue()) return false;
  IOptionsDialog* options = GetModelServices().options;
  const bool basicOnly = !options || !options->UserLevelVisible() || options->UserLevelIndex() == 0;
  return basicOnly || bit->GetValue();
}

std::string InternationalPrefixField()
{
  std::string field = modelsvc::SuffixedText("FormMain", "LabelInternationalPrefix", "Mezinárodní předvolba:");
  while (!field.empty() && (field.back() == ':' || field.back() == ' ')) field.pop_back();
  return field;
}

namespace {

void ReportUnusablePrefix(const std::string& prefix)
{
  // A load (an unattended write's too) names it as the window does; the number would otherwise go
  // into the device national, against the configuration's own setting.
  const std::string field = InternationalPrefixField();
  const std::string always = modelsvc::SuffixedText("FormMain", "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel");
  const std::string line =
      FormatArgs(modelsvc::SuffixedText("EEPROM", "PrefixCannotBuildNumbers",
                                        "%1: „%2“ – předvolba je „+“ a kód, který má některá země (např. +420, "
                                        "+46, +1). Podle volby „%3“ z ní nelze sestavit mezinárodní tvar "
                                        "místních čísel; zůstala by místní."),
                 {field, prefix, always});
  ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
}

void ReportLeftNational(const std::string& number, const std::string& prefix)
{
  const std::string always = modelsvc::SuffixedText("FormMain", "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel");
  const std::string line =
      FormatArgs(modelsvc::SuffixedText("EEPROM", "NumberLeftNational",
                                        "Číslo „%1“ zůstalo místní: podle toho, jak se v zemi předvolby %2 píší "
                                        "místní čísla, z něj nelze poznat mezinárodní tvar (volba „%3“). Zadejte "
                                        "je v mezinárodním tvaru."),
                 {number, prefix, always});
  ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
}

} // namespace

std::string PrefixCountryCode(std::string_view prefix)
{
  // A code no country has ("0042" for "00420", "+00420") would build numbers nobody answers.
  if (prefix.substr(0, 1) == "+") prefix.remove_prefix(1);
  else if (prefix.substr(0, 2) == "00") prefix.remove_prefix(2);
  if (!IsAssignedCountryCode(prefix)) return {};
  return std::string(prefix);
}

bool IsUsableInternationalPrefix(std::string_view prefix) { return !PrefixCountryCode(prefix).empty(); }

bool VValidatorNumToInternumPDU::InternationalCodes(const std::string& national, std::string& codes) const
{
  const std::string prefix = CountryPrefix ? CountryPrefix->GetBytes() : std::string();
  const std::string country = PrefixCountryCode(prefix);
  // Short codes stay national, by one rule in both memory forms.
  if (national.size() < ShortestWholeNumber(country)) return false;
  if (country.empty()) {
    ReportUnusablePrefix(prefix);
    return false;
  }
  std::string typed;
  for (const char code : national) typed += PhoneDigitChar(code);
  // A number with "*" or "#" is no number to call; its own field refuses it.
  if (typed.find_first_not_of("0123456789") != std::string::npos) return false;
  // The country's own trunk prefix goes ("8 495 ..." under +7, "06 1 ..." under +36); where its rule
  // cannot tell, or the number would pass the digits a device holds, it stays as given and is named.
  std::string significant;
  if (!SignificantNumberOf(country, typed, significant) || country.size() + significant.size() > size_t(MaxDigits)) {
    ReportLeftNational(typed, prefix);
    return false;
  }
  codes.clear();
  for (const char ch : country + significant) codes += char(ch - '0');
  return true;
}

bool VValidatorNumToInternumPDU::ApplyConstraint()
{
  if (!Converts()) return false;
  const std::string& value = Number->GetBytes();
  if (value.size() < 3) return false;
  if (uint8_t(~uint8_t(value[1])) == 0x91 || (uint8_t(~uint8_t(value[2])) & 15) == 12) return false;
  // The count byte may claim more digits than the value holds: only the held ones are read.
  const int digits = std::min<int>(uint8_t(~uint8_t(value[0])), 2 * (int(value.size()) - 3));
  if (digits <= kLongestLeftNational) return false;
  std::string national;
  for (int i = 0; i < digits; ++i) {
    const uint8_t b = uint8_t(~uint8_t(value[2 + i / 2]));
    national += char(i % 2 == 0 ? b & 15 : b >> 4);
  }
  std::string codes;
  if (!InternationalCodes(national, codes)) return false;
  return Number->ChangeValue(PduForm(codes, 0x91));
}

bool VValidatorNumToInternumOpen::ApplyConstraint()
{
  if (!Converts()) return false;
  const std::string& value = Number->GetBytes();
  if (value.size() < 6) return false;
  if (value.compare(2, 2, "91") == 0 || value[5] == 'C') return false;
  const int digits = std::clamp(HexPair(value, 0), 0, int(value.size()) - 5);
  if (digits <= kLongestLeftNational) return false;
  std::string national;
  for (int i = 0; i < digits; ++i) national += char(HexDigitValue(value[i % 2 == 0 ? 5 + i : 3 + i], 15));
  std::string codes;
  if (!InternationalCodes(national, codes)) return false;
  return Number->ChangeValue(OpenForm(codes, 0x91));
}
