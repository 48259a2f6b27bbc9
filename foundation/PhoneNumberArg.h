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
// Whether digits are a country calling code that ITU-T E.164 gives a country ("1", "46", "420";
// not "42", "999", nor the codes of global services such as "800"). The codes are prefix-free.
bool IsAssignedCountryCode(std::string_view digits);
// The length of the country code that digits begin with; 0 where they begin with none.
size_t CountryCodeLength(std::string_view digits);
// A phone number as a person types it, made codable: the separators people write (blanks of every
// kind, tabs, dashes, dots, slashes and brackets) are dropped wherever they stand, "(0)" right after
// a country code ("+46 (0)70", "0044 (0)20") goes whole, as the trunk 0 it marks is not dialled from
// abroad (elsewhere, and after the code of a country that dials its 0 from abroad, "+39 (0)6", its 0
// stays), and a leading "00" becomes the international "+". A "/" after a whole number stays: it
// starts a second number. Everything else is left for the coding to judge.
std::string NormalisePhoneText(std::string_view text);
// Why a number, as NormalisePhoneText or DialNumber left it, is no number to call; refused gets the
// characters at fault (Characters), each once in the order they first come, whole UTF-8 characters.
// A number to call is a leading "+" (or "00") and digits; a dial modifier (",", "P", "T", "W", "!",
// "@", "A"-"D") is refused, as a GSM call ignores it and dials the digits around it as one number;
// one starting with "*" or "#" is a service code, not a call; a "*" or "#" after a digit begins an
// extension, which no device dials; a "/" kept parts a second number; an international number needs
// the code of a country.
enum class PhoneFault { None, Empty, NoDigit, ServiceCode, Characters, Extension, SecondNumber, UnknownCountry };
PhoneFault CallNumberFault(std::string_view number, std::string& refused);
// Why a number with this fault is no number to call, as every way a number comes in says it: the
// key of the reason in the language files' "Texts" and its built-in text (UTF-8, Czech); an empty
// key for None, Empty and Characters, which each way says in a line of its own.
struct PhoneFaultReason {
  const char* key;
  const char* textUtf8;
};
PhoneFaultReason PhoneFaultReasonOf(PhoneFault fault);
// The one rule for a number that goes to a dial (UTF-8 or ASCII): the number as NormalisePhoneText
// leaves it, but "00" kept (a modem dials it), in dial; the result and refused as CallNumberFault's.
PhoneFault CheckDialNumber(std::string_view typed, std::string& dial, std::string& refused);
// The number CheckDialNumber gives, empty when it has no digit or is a service code: a number that
// is empty or has a refused character must not be dialled.
std::string DialNumber(std::string_view typed, std::string& refused);
// The argument for a number: trimmed, "+" in front for type 145, in double quotes when it holds a blank, a
// comma or a semicolon, then "," and the type unless it is 0, 129 or 145. A number holding a double quote or a
// control character could change the command it goes into: it is refused (false, arg empty).
bool FormatPhoneNumberArg(std::string_view number, int numberType, std::string& arg);
// Reads a reply such as "\"+420123\",145": the number without "+" and its type. False for a broken quote,
// an empty quoted number or a type outside 0-255.
bool ParsePhoneNumberArg(std::string_view text, std::string& number, int& numberType);
