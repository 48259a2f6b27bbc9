#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// The few text helpers the engines need, kept private to this folder until the foundation
// library provides them.
namespace kxtext {

// One parameter of a placeholder text: a text taken as it is, or a number shown in decimal.
using FormatArg = std::variant<std::string, long long>;

// Replaces "%n" and "%(n)" by argument n (from 1) and "%%" by "%"; unknown numbers stay as written.
std::string FormatArgs(const std::string& msg, const std::vector<FormatArg>& args);
// The integer as fixed point with `decimals` digits after the point: 5 with 2 decimals is "0.05".
std::string ScaledIntToText(long long value, int decimals);
// "h:mm:ss" of a duration in days, whole days added to the hours.
std::string DurationToHMS(double days, int minHourDigits);
// Splits at blanks, commas and tabs; a double-quoted part or a parenthesised group is one token.
std::vector<std::string> SplitTokens(const std::string& text);
// Two upper-case hexadecimal digits per byte value, `digits` in all.
std::string HexNumber(unsigned long value, int digits);

} // namespace kxtext
