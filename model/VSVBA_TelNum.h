#pragma once
#include "foundation/PhoneNumberArg.h"
#include "model/VSettingVarByteArray.h"

#include <string>
#include <string_view>

// Phone numbers as GSM addresses: digit count, type of address (0x91 international, 0x81 open) and
// the digits as semi-octets, in two memory forms, each ended by a zero byte that is part of the value.

// Every byte of the address inverted, then a zero byte.
class VSVBA_TelNumPDU : public VSettingVarByteArray {
public:
  explicit VSVBA_TelNumPDU(VSetting* parent = nullptr);
};

class VSVBA_TelNumPDU2Eep : public VSettingVarByteArray2Eep {
public:
  using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
};

// The address as hexadecimal characters (pairs second digit first), then a zero byte.
class VSVBA_TelNumOpen : public VSettingVarByteArray {
public:
  explicit VSVBA_TelNumOpen(VSetting* parent = nullptr);
};

class VSVBA_TelNumOpen2Eep : public VSettingVarByteArray2Eep {
public:
  using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
};

// Text forms of the edit bindings. The text is normalised as typed numbers are (NormalisePhoneText);
// at most kMaxPhoneDigits digits; ",n" sets the type of address. A bad or too long text sets error
// and gives what was converted up to the fault, which a binding shows but never stores.
std::string TelNumPduTextToBytes(std::string_view text, bool& error);
std::string TelNumPduBytesToText(std::string_view bytes);
std::string TelNumOpenTextToBytes(std::string_view text, bool& error);
std::string TelNumOpenBytesToText(std::string_view bytes);
// Tells the user that a typed phone number (in the interface's code page) cannot be coded and was
// not taken.
void ReportRefusedPhoneNumber(const std::string& text);
// A file's number (UTF-8) that its field refused, as a load problem that names what the typed ways
// name: the characters, or the fault's reason.
void ReportRefusedPhoneLoad(const std::string& where, const std::string& textUtf8);
// The fault a load problem's reason stands for; None for a reason of no phone number.
PhoneFault PhoneFaultOfReason(TLoadProblem::TReason reason);

// The country code of an international prefix: "+" and a country code that a country has ("+420",
// "+1"; IsAssignedCountryCode); "00" in front reads as "+" ("00420"), and the digits alone serve as
// well ("420"). Empty for any other text ("0042", "+999", an empty one): no number is built with
// it, and its edit stays red.
std::string PrefixCountryCode(std::string_view prefix);
bool IsUsableInternationalPrefix(std::string_view prefix);
// The international prefix's name as a message names the field (its label without the colon).
std::string InternationalPrefixField();

// Turns a national number of more than eight digits into an international one by putting the
// country prefix in front, without the country's trunk prefix; runs in the constraint rounds. Its parent bit switches it on (at the basic user level, or with the
// level choice hidden, it converts whatever the bit).
class VValidatorNumToInternumPDU : public VSettingBitDependant {
public:
  VValidatorNumToInternumPDU(VSettingBit& bit, VSettingVarByteArray* number, VSettingVarByteArray* countryPrefix);
  bool GetValue() override;
  bool SetValue(bool) override { return false; }
  bool ApplyConstraint() override;

protected:
  bool Converts();
  // The digit codes of the international form of a national number (digit codes); false, and the
  // number named, where the country's rule cannot tell it or the prefix is not usable.
  bool InternationalCodes(const std::string& national, std::string& codes) const;
  VSettingVarByteArray* Number;
  VSettingVarByteArray* CountryPrefix;
};

class VValidatorNumToInternumOpen : public VValidatorNumToInternumPDU {
public:
  using VValidatorNumToInternumPDU::VValidatorNumToInternumPDU;
  bool ApplyConstraint() override;
};
