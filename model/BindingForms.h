#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text forms and control arithmetic of the bindings of settings to controls, kept apart from the
// widgets so they can be checked alone. Every text reader assigns error: set for a text it cannot
// take, cleared for a good one; on a bad text it gives the value each form names.

// --- Byte edits ---

// A fixed-point number with `decimals` between min and max, the field's unit after it accepted; a
// text that is not wholly such a number keeps `current`; a number outside the range gives the limit.
uint8_t IntervalTextToByte(std::string_view text, int decimals, uint8_t min, uint8_t max, uint8_t current,
                           std::string_view unit, bool& error);
std::string IntervalByteToText(uint8_t value, int decimals, const std::string& suffix);

// A whole signed number; outside min..max it keeps `current`. Stored in 8 bits (-1 is 0xFF).
uint8_t Interval2TextToByte(std::string_view text, int32_t min, int32_t max, uint8_t current, bool& error);
// Read as a signed byte when min is negative.
std::string Interval2ByteToText(uint8_t value, int32_t min);

// The relative validity period of SMS: a duration (a bare number counts in days) rounded up to the
// next step the code can hold, between 5 minutes and 63 weeks. `unitLetters` as for TextHMStoInt.
uint8_t ValidityPeriodTextToByte(std::string_view text, std::string_view unitLetters, bool& error);
// The same for a typed text, which the device must hold as it stands: a duration between the code's
// steps ("40" days, between 5 and 6 weeks) is an error rather than rounded up.
uint8_t ValidityPeriodTypedToByte(std::string_view text, std::string_view unitLetters, bool& error);
// Whole days as a bare number (1 to 31), otherwise with unit letters ("12h", "5w").
std::string ValidityPeriodByteToText(uint8_t code, std::string_view unitLetters);
// The same from a file, which may have been saved under any of the program's languages: read with
// `unitLetters` (the interface language's) when it reads so, else with those of each language. As
// typed, a duration between the code's steps is an error.
uint8_t ValidityPeriodFileTextToByte(std::string_view text, std::string_view unitLetters, bool& error);
// The unit letters of the interface language ("General"/"TimeUnitNames").
std::string InterfaceTimeUnitNames();

// Tenths with one decimal ("2.5" is 25), the field's unit after it accepted; hexadecimal forms accepted.
uint8_t TenthsTextToByte(std::string_view text, uint8_t current, std::string_view unit, bool& error);
std::string TenthsByteToText(uint8_t value, const std::string& suffix);

// A linear map of editMin..editMax onto byteMin..byteMax, rounded to the nearest. An empty range
// maps everything to its minimum.
struct ByteIntervalScale {
  uint8_t byteMin, byteMax;
  int32_t editMin, editMax;
  int decimals;
  std::string suffix;
};
uint8_t ShrinkedTextToByte(const ByteIntervalScale& scale, std::string_view text, bool& error);
std::string ShrinkedByteToText(const ByteIntervalScale& scale, uint8_t value);

// Two packed decimal digits between min and max (0 to 99).
uint8_t BcdTextToByte(std::string_view text, uint8_t min, uint8_t max, uint8_t current, bool& error);
std::string BcdByteToText(uint8_t value);

// --- Track bars and picture tables ---

// The masked bits of `current` replaced by the table value of a position; `current` for a position
// outside the table or an empty mask.
uint8_t TrackPositionToValue(int position, uint8_t current, uint8_t mask, const std::vector<uint8_t>& table);
// The first position whose table value is the masked value; 0 when none is.
int TrackValueToPosition(uint8_t value, uint8_t mask, const std::vector<uint8_t>& table);
// The last picture whose table value is the masked value; -1 when none is.
int ImageIndexOfValue(uint8_t value, uint8_t mask, const std::vector<uint8_t>& table);

// --- Strings ---

// The number in an SMS-centre item: blanks and quotes before it skipped, then "+" or digits, with
// blanks and "-" inside skipped ("+4 55 \"Operator\"" gives "+455").
std::string SmsCentreNumberOf(std::string_view text);
// The number as the device holds it, cleaned as every typed phone number is (NormalisePhoneText);
// after it only an operator's name in quotes may follow. Empty stays empty; a text without a
// number, with another character in it ("+420 602 12a 345") or more than kMaxPhoneDigits digits is an
// error.
std::string SmsCentreTextToBytes(std::string_view text, bool& error);
// The language code of a device-language item ("cze (Čeština)" gives "cze"): at most 4 characters
// up to a blank or "(".
std::string DeviceLanguageOf(std::string_view text);
// An error unless the code has exactly 3 characters, followed by nothing but blanks and a name in
// brackets ("cze x" is not "cze").
std::string DeviceLanguageTextToBytes(std::string_view text, bool& error);
// Memo text: the lines joined without their breaks, up to the first empty line.
std::string MemoTextToBytes(std::string_view text);
// A list of length-prefixed items ended by a zero byte, shown one item per line. A value that does
// not end with a zero byte shows nothing. Items longer than 255 bytes are cut.
std::string StringListBytesToText(std::string_view bytes);
std::string StringListTextToBytes(std::string_view text);
std::vector<std::string> StringListItems(std::string_view bytes);
std::string StringListFromItems(const std::vector<std::string>& items);

// --- Focus movement of device pages ---

// The scroll bar of a page, as the navigation sees it.
struct PageScrollBar {
  int position = 0;
  int maximum = 0;
  int pageSize = 0;
  bool visible = true;
};
// Virtual key codes of the navigation keys.
inline constexpr int VK_PRIOR = 33, VK_NEXT = 34, VK_UP = 38, VK_DOWN = 40;
// Steps a navigation key asks for; 0 for other keys. Page keys use the bar's page.
int NavigationSteps(int key, const PageScrollBar* bar);
// The bar takes what it can of the steps (its position changes); the steps left for the focus.
int ScrollBarAbsorb(PageScrollBar& bar, int steps);

struct ControlBox {
  int left, top, width;
  bool usable;  // visible and enabled
};
// The sibling one step below (+1) or above (-1) `from` in the same column; -1 when there is none.
int NextInColumn(const std::vector<ControlBox>& siblings, int from, int direction, int parentHeight);

// --- Threshold zone diagram ---

// Row of a value on the vertical scale min..max in a box of `height` with text half-height hh.
int ZoneRow(int value, int min, int max, int height, int hh);
// The threshold bytes as the scale reads them: signed when min is negative.
int ZoneValue(uint8_t byte, int min);
// Tops of the two threshold texts, each centred on its mark (rows yL and yH) where there is room;
// texts that would overlap are moved apart around their marks, H's above, and both stay inside the
// box. Returns {top of L's text, top of H's text}.
std::pair<int, int> ZoneTextTops(int yL, int yH, int textHeight, int height);
