#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Text forms of the word values that the device pages edit. Every reader sets error for a bad text
// and clears it for a good one; on a bad text it gives the value each form names.

// A linear map of EditMin..EditMax (a fixed-point number with Decimals) onto WordMin..WordMax.
struct WordIntervalScale {
  int32_t wordMin, wordMax;
  int32_t editMin, editMax;
  int decimals;
  std::string suffix;
};
// Below EditMin: WordMin with error; above EditMax: WordMax with error. Text after the number is accepted.
uint16_t IntervalTextToWord(const WordIntervalScale& scale, std::string_view text, bool& error);
std::string IntervalWordToText(const WordIntervalScale& scale, uint16_t word);
// The credit level of the device pages: -3200.0 to 3200.0 with a trailing "0" (0x8300 shows "-3200.00").
WordIntervalScale CreditLevelScale();

// Log-time code from hours, minutes and seconds texts, up to 2208 hours (mantissa up to 2048); current on error.
uint16_t LogTimeTextToCode(std::string_view hours, std::string_view minutes, std::string_view seconds, bool& error,
                           uint16_t current);
// XML form "h:m:s" ("0:1:00.0").
std::string LogTimeToXmlText(uint16_t code);
uint16_t LogTimeFromXmlText(std::string_view text, bool& error, uint16_t current);

// Days-and-hours code (exponent at least 2), up to 94 days; current on error.
uint16_t LogTimeDHTextToCode(std::string_view days, std::string_view hours, bool& error, uint16_t current);
struct DaysHoursTexts {
  std::string days, hours;
};
// Rounded to the nearest hour.
DaysHoursTexts DecodeLogTimeDH(uint16_t code);
// XML form "d h" ("1 0").
std::string LogTimeDHToXmlText(uint16_t code);
uint16_t LogTimeDHFromXmlText(std::string_view text, bool& error, uint16_t current);
// Preset accepted values of the two time bindings: 0.1 s and one day.
inline constexpr uint16_t LogTimeDefaultCode = 16;
inline constexpr uint16_t LogTimeDHDefaultCode = 13509;

// Baud-rate word: 65536 - 691200 / baud. An unusable rate gives the nearest usable one with error.
uint16_t BaudTextToWord(std::string_view text, bool& error, uint16_t current);
std::string BaudWordToText(uint16_t word);
