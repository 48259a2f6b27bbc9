#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Kinds of analog inputs and outputs and the conversions between converter counts and the
// physical values the user types. Pure functions; the decimal separator of texts is passed in.

// One kind: its unit (XML character-reference form, "&#937;" for ohms) and its range as integers
// in steps of 10^-Decimals. Decimals -1 marks a logic input or output without a numeric value.
struct TAinKindRow {
  const char* Unit;
  int32_t Min;
  int32_t Max;
  int Decimals;
};

inline constexpr int AinKindsBaseCount = 8;
inline constexpr int AinKindsExpansionCount = 7;
inline constexpr int AoutKindsCount = 2;
extern const TAinKindRow AinKindsBase[AinKindsBaseCount];
extern const TAinKindRow AinKind255;
extern const TAinKindRow AinKindsExpansion[AinKindsExpansionCount];
extern const TAinKindRow AoutKinds[AoutKindsCount];

// The row of kind on the given board; kinds without a row of their own take row 0.
const TAinKindRow& AinKindRow(int kind, bool expansion);
const TAinKindRow& AoutKindRow(int kind);
// The unit as UTF-8 (the ohm sign for "&#937;"); empty for the logic rows.
std::string KindUnitUtf8(const TAinKindRow& row);

// A count word as the converter means it: words above 32767 are negative.
inline int32_t SignedCount(uint16_t word) { return word > 32767 ? int32_t(word) - 65536 : int32_t(word); }

// The voltage at the converter for physical value x; the count is that voltage times 4096 / 2.5.
double AinPhysicalToVolts(int kind, bool expansion, double x);
// Whether the counts of kind on the board are signed (-32768..32767) rather than 0..4095.
bool AinCountSigned(int kind, bool expansion);

// A physical-value text to the count word, pulled into the kind's range; a text that is no number gives
// oldCount. For the program's own constants: typed values go through TypedRaw.
uint16_t TextToRaw(std::string_view text, uint16_t oldCount, int kind, bool expansion);
// The count a voltage (kind 0: 10 V) or current (kind 1: 20 mA) table ends at on the board; 0 for the
// other kinds, whose tables the kind gives whole.
uint16_t AinTableEndCount(int kind, bool expansion);
// A typed physical value: the whole text one number of the kind's decimals (its unit may follow) within
// the kind's range whose count the converter reaches; false for anything else, which is never pulled to a
// limit.
bool TypedRaw(std::string_view text, int kind, bool expansion, uint16_t& count);
// The count word as the physical-value text that converts nearest to it.
std::string RawToText(uint16_t count, int kind, bool expansion, char decimalSeparator);

// A user value word (signed) with the decimals of a value-format byte (its low three bits).
std::string UserValueToText(uint16_t value, uint8_t valueFormat, char decimalSeparator);
// A typed user value (a level, a hysteresis, a point of the linear table): the whole text one number of
// the format's decimals that the word holds (-32767 to 32767 counts); false for anything else, which is
// never pulled to a limit.
bool TypedUserValue(std::string_view text, uint8_t valueFormat, uint16_t& value);

// Output count (0..4095) to volts.
double AoutRawToVolts(int32_t count, int kind);
// Output count as volts with the kind's unit ("2,50 V"); a logic output gives "5" or "0".
std::string AoutRawToText(uint16_t count, int kind, char decimalSeparator);
