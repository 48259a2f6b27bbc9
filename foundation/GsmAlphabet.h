#pragma once
#include <cstdint>

// The GSM 7-bit default alphabet of SMS texts (3GPP TS 23.038), code page 1250 and plain ASCII.
// A GSM character taken or given as one number is a basic code 0-127, or 0x1B + second code * 256
// for a character of the extension table.

// The Unicode code of a GSM character; -1 for the escape code itself and codes without a character.
// The extension code 0x0A gives a line feed rather than the standard's form feed.
int GsmToWideChar(int code);
// The GSM form of a Unicode character packed low byte first, unused bytes 0xFF: 0xFFFFFF00 for "@",
// 0xFFFF651B for the euro sign. A character the tables lack gives 0xFFFFFFBF.
uint32_t WideCharToGsm(int code);
// The basic GSM code standing in for a code page 1250 character (accents dropped where GSM lacks them), or -1.
int AnsiCharToGsm(char ch);
// Codes 0-127 are GSM basic codes, codes from 128 Unicode; the code page 1250 byte, "?" when there is none.
char WideCharToCp1250(int code);
// The plain ASCII letter of a Latin letter U+0080-U+01FF, "?" otherwise.
char WideCharToAscii(int code);
