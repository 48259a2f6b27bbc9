#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Phone-number characters as devices store them (two 4-bit codes per byte) and phone-number arguments of AT
// commands with their type of address (129 national or unknown, 145 international, written with "+").

// "0"-"9" 0-9, "*" 10, "#" 11, "+" "C" "P" 12, "B" 13, "D" 14 (letters in either case); def otherwise.
uint8_t PhoneDigitValue(char ch, uint8_t def);
// The character of a 4-bit code, "?" for 15 and anything else.
char PhoneDigitChar(int code);
// A phone number as a person types it, made codable: the separators people write (blanks, tabs,
// dashes, dots, slashes and brackets) are dropped wherever they stand, and a leading "00" becomes
// the international "+". Everything else is left for the coding to judge.
std::string NormalisePhoneText(std::string_view text);
// The one rule for a number that goes to a dial: the separators dropped as above ("00" kept, a
// modem dials it). refused gets each character left that a dial command does not take (it takes
// digits, "+*#", the modifiers A-D, P, T, W and ",", "!", "@"), once, in the order they first come.
// A number that is empty or has a refused character must not be dialled.
std::string DialNumber(std::string_view typed, std::string& refused);
// The argument for a number: trimmed, "+" in front for type 145, in double quotes when it holds a blank, a
// comma or a semicolon, then "," and the type unless it is 0, 129 or 145. A number holding a double quote or a
// control character could change the command it goes into: it is refused (false, arg empty).
bool FormatPhoneNumberArg(std::string_view number, int numberType, std::string& arg);
// Reads a reply such as "\"+420123\",145": the number without "+" and its type. False for a broken quote,
// an empty quoted number or a type outside 0-255.
bool ParsePhoneNumberArg(std::string_view text, std::string& number, int& numberType);
