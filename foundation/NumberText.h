#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Texts of Booleans, floating-point and fixed-point numbers. The decimal separator comes from
// ZelFormatSettings(); bad input gives the caller's default and a flag, never an exception.

std::string BoolToDigit(bool b);
// "0"/"1" exactly, "false"/"true" in any case; anything else gives def.
bool TextToBoolDef(std::string_view s, bool def);
// Accepts "." as well as "," as the decimal separator (whichever the text holds), blanks around the number,
// a sign and an exponent. Changes no process-wide state.
double TextToFloatDef(std::string_view text, double def);

// Text to value * 10^decimals; "0x" and "$" forms are hexadecimal unless decimalOnly. The digit after the last
// kept decimal rounds (halves to even). invalid is set for anything that does not fit.
int32_t TextToScaledInt(std::string_view text, int decimals, bool& invalid, int32_t def, bool decimalOnly);
// The whole text as a number of a field with `decimals` places, or def with invalid set. Blanks may stand
// around it and the field's unit after it (a unit starting with a digit is never taken off); decimals past
// the field's are taken only as zeros. A letter, a second separator or a digit the field cannot hold makes
// the text no number of the field: no leading part of it is taken.
int32_t WholeScaledInt(std::string_view text, int decimals, std::string_view unit, bool& invalid, int32_t def,
                       bool decimalOnly);
// 125 with 1 decimal gives "12.5" ("12,5" with a comma as separator); 5 with 2 gives "0.05".
std::string ScaledIntToText(int32_t value, int decimals);
// The same with the decimal separator given by the caller.
std::string ScaledIntToText(int32_t value, int decimals, char separator);
