#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Conversions between what the user types and the packed forms the devices keep. Pure functions.

// Packed decimal; callers pass 0 to 99.
uint8_t ByteToBcd(uint8_t value);
// Nibbles are not checked: 0x1A gives 20.
uint8_t BcdToByte(uint8_t bcd);

// The most digits a device keeps of a phone number.
inline constexpr int kMaxPhoneDigits = 20;

// The type of address a phone text gives after its comma ("+420777,145"): digits only, 0 to 255;
// -1 for anything else. The clean-up of the number never reaches it: "-1" is no type.
int PhoneTypeOfText(std::string_view afterComma);

// Semi-octet phone address: digit count, type of address (0x91 with a leading "+", 0x81, or the
// number after a comma), then the digit codes two per byte, first digit in the low nibble.
// The text is normalised first. An empty text gives no bytes and no error; a text that does not
// start with a phone character, holds another character or more than kMaxPhoneDigits digits sets
// error (the digits before the fault are coded, for a display; a caller never stores them).
std::string EncodePhonePdu(std::string_view text, bool& error);
std::string DecodePhonePdu(std::string_view bytes);
// The same with every bit of every byte inverted.
std::string EncodeInvertedPhonePdu(std::string_view text, bool& error);
std::string DecodeInvertedPhonePdu(std::string_view bytes);

// 16-bit floating time code: mantissa in bits 4-15, exponent in bits 0-3, M * 4^E tenths of a second.
// Up to 240 hours; a bad text, a time outside 0..240 h or one the code cannot hold as given (it would
// show another) sets error and gives 0.
uint16_t EncodeLogTime(std::string_view hours, std::string_view minutes, std::string_view seconds, bool& error);
// Hours, minutes and seconds (one decimal) in tenths of a second; -1 when a text is not wholly its number.
int64_t LogTimeTextsToTenths(std::string_view hours, std::string_view minutes, std::string_view seconds);
// The roundest time in tenths that the code stands for: the time its fields show.
int64_t LogTimeShownTenths(uint16_t code);
struct LogTimeTexts {
  std::string hours, minutes, seconds;
};
// The roundest time that the code stands for.
LogTimeTexts DecodeLogTime(uint16_t code);
// The same as a window shows it: the tenths after the language's decimal separator (files keep ".").
LogTimeTexts DecodeLogTimeShown(uint16_t code);

// A key typed into a list: backspace drops the last character, "+", digits, letters and "_" are
// appended, anything else leaves the text.
std::string ApplyKeyToText(char key, std::string_view text);

// A whole text as a decimal integer (optional sign), def otherwise.
int64_t WholeDecimalDef(std::string_view text, int64_t def);
