#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Hexadecimal forms of bytes. Produced digits are upper case; bad input never raises.

// 0-15 for a hexadecimal digit of either case, otherwise def.
int HexDigitValue(char ch, int def);
// "0"-"9", "A"-"F" for 0-15, "?" for anything else.
char HexDigitChar(int n);

std::string BufferToHex(const void* p, std::size_t count);
std::string BytesToHex(std::string_view s);
// Every byte followed by a blank, the last one too ("0A FF ").
std::string BytesToHexSpaced(std::string_view s);

// Two digits per byte; an odd last digit is ignored. A pair holding a non-digit gives the byte 0 and sets bad.
void HexToBytesEx(std::string_view hex, bool& bad, std::string& bytes);
std::string HexToBytes(std::string_view hex);
// Hexadecimal typed by a user: adjacent digit pairs make bytes, a lone digit makes a byte of its own value,
// other printable characters pass unchanged, blanks and control characters only separate.
std::string HexTextToBytes(std::string_view text);
// TAB, LF, CR and "\" as "\t", "\n", "\r", "\\"; other bytes below 32 as "\x" and two hex digits.
std::string EscapeControlChars(std::string_view text);
