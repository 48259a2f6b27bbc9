#pragma once
#include <string>
#include <string_view>

// Simple scanners over 8-bit texts. A position holds the number of characters already consumed:
// the next character read is Text[Pos] (1-based: Pos + 1). A negative position is a caller's fault
// and raises std::invalid_argument. Character sets end at their first zero byte.

// Characters
bool CharInStr(char Ch, std::string_view Set);
int LastCharPos(char Ch, std::string_view S);
char NextChar(int& Pos, std::string_view Text);
void SkipChars(int& Pos, std::string_view Text, std::string_view Set);
char TakeFirstChar(std::string& S, bool Cut);
// Upper case for the comparisons below: the upper-casing of the current language's code page.
char ZelUpperChar(char Ch);

// Prefixes and suffixes
bool StartsWith(std::string_view S, std::string_view Prefix);
bool MatchStrAt(int& Pos, std::string_view Text, std::string_view Sub, bool Advance);
// As MatchStrAt with Text upper-cased; Sub is given in upper case.
bool MatchTextAt(int& Pos, std::string_view Text, std::string_view Sub, bool Advance);
bool CutPrefix(std::string& S, std::string_view Prefix);
bool CutPrefixStr(std::string& S, const std::string& Prefix);
bool CutPrefixIf(std::string& S, std::string_view Prefix, bool Cut);

// Text must continue at From + 1 with Prefix and end with Suffix, the suffix wholly after the prefix.
void StripPrefixSuffixAt(int& From, std::string_view Text, std::string_view Prefix, std::string& Middle,
                         bool& NoMatch, std::string_view Suffix);
// The forms below return true on a match (the opposite of NoMatch).
bool StripPrefixSuffix(std::string_view Text, std::string_view Prefix, std::string_view Suffix, std::string& Middle);
bool StripPrefixSuffixEx(std::string_view Text, std::string_view Prefix, std::string_view Suffix, std::string& Middle,
                         bool& NoMatch);
// Text compared upper-cased; Prefix and Suffix given in upper case; Middle cut from Text as given.
bool StripPrefixSuffixText(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                           std::string& Middle);
bool StripPrefixSuffixTextEx(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                             std::string& Middle, bool& NoMatch);
// All three compared upper-cased.
bool StripPrefixSuffixIgnoreCase(std::string_view Text, std::string_view Prefix, std::string_view Suffix,
                                 std::string& Middle, bool& NoMatch);

// Trimming
void CutSpaces(std::string& S, std::string_view Set);
void CutBlanks(std::string& S);
std::string TrimControls(std::string_view S);

// Numbers. Decimal and octal reading stops once the value exceeds 1,000,000, hexadecimal once it
// reaches 0x10000000; the digit that crossed the limit counts but is left unread.
int NextInteger(int& Pos, std::string_view Text, int Default, bool Advance);
// Base 8, 10 or 16; any other Base takes "$" or "0x" as hexadecimal and everything else as decimal.
int NextIntegerBase(int& Pos, std::string_view Text, int Default, int Base);
int CutInteger(std::string& S, int Default, bool Cut);
int CutInt(std::string& S, int Default);
// Base 10, 16, or 0: "$", "x" or "X" met while only zeros were read switches to hexadecimal.
int CutIntegerBase(std::string& S, int Default, int Base);

// Received data
void NextZString(int& Pos, std::string_view Data, std::string& S);
void NextShortStr(int& Pos, std::string_view Data, std::string& S);
// Pos counts from 0 here; reading past the end raises std::runtime_error.
unsigned char ReadStreamedByte(int& Pos, std::string_view Data);
