#pragma once
#include "foundation/PhoneNumberArg.h"

// The devices the first-configuration wizard serves, its command line and its checks of the answers.
#include <array>
#include <string>
#include <vector>

namespace wizard {

struct WizardDevice {
  const char* listEntry;  // in the device list
  const char* deviceId;   // names the template, the form's language-section suffix and the device texts
  std::vector<const char*> names;  // accepted after "/DEV=", upper case
};

// In the order of the device list.
const std::vector<WizardDevice>& Devices();

// The device of an empty, unknown or missing "/DEV=" parameter.
inline constexpr const char* kDefaultDeviceId = "B5_12_F0_A";
// The device of a list index outside the table.
inline constexpr const char* kOutsideListDeviceId = "A4_D3_80";

struct CommandLineDevice {
  std::string deviceId;
  bool noDeviceGiven = false;
};
// Every parameter upper-cased; the last one that begins with "/DEV=" names the device by a model name
// or a device id. None, or a name the table lacks, gives the default device and noDeviceGiven.
CommandLineDevice DeviceFromCommandLine(const std::vector<std::string>& params);

// The list index of a device id, -1 when the table lacks it.
int DeviceListIndex(const std::string& deviceId);
std::string DeviceIdOfListIndex(int index);

// A phone number (UTF-8) as the configuration tool takes it: NormalisePhoneText's form, the rule of
// every number to call (CallNumberFault) and 1 to 20 digits after an optional "+".
bool PhoneNumberAccepted(const std::string& textUtf8);
// Why the configuration tool would not call it (CallNumberFault of NormalisePhoneText's form).
PhoneFault PhoneNumberFault(const std::string& textUtf8);
// The characters such a number holds besides them, each once, in order, whole UTF-8 characters:
// what a refusal names.
std::string PhoneNumberRefusedCharacters(const std::string& textUtf8);
// The characters of a name that the device's code page lacks, each once, in order.
std::u16string LettersTheDeviceLacks(const std::u16string& name);
// An access code: trimmed, 1 to 20 digits.
bool AccessCodeAccepted(const std::string& text);

// Every occurrence of pattern replaced by value, left to right; the inserted value is not searched again.
std::string ReplacePlaceholder(const std::string& text, const std::string& pattern, const std::string& value);
// "%ACODE%" by the trimmed code, then "%PHONE%" by the trimmed phone number.
std::string FillExamplePlaceholders(const std::string& text, const std::string& code, const std::string& phone);

// The template of a device in a language: Czech (1029) takes "CSY_", any other "ENU_".
std::string TemplateResourceName(int languageId, const std::string& deviceId);

// The configuration tool's default first-user code; "FirstUserCode" under "Options\Project" overrides it.
inline constexpr const char* kDefaultFirstUserCode = "9573";
// The stored value when it is 1 to 20 digits, else the default.
std::string FirstUserCodeOf(const std::string& stored);

} // namespace wizard
