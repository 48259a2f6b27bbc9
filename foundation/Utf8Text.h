#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversions. Decoding never raises: what does not read becomes U+FFFD.

// Each UTF-16 unit becomes 1 to 3 bytes; surrogate units are encoded one by one.
std::string WideToUtf8(std::u16string_view w);
// Each ill-formed part (stray continuation bytes, a cut sequence, an overlong or surrogate form, a
// code past U+10FFFF) becomes U+FFFD; a surrogate pair written unit by unit, as WideToUtf8 writes it,
// reads as that pair.
std::u16string Utf8ToWide(std::string_view s);

// pos is the 1-based position of the next byte. Gives the code there and moves past it;
// -1 at the end or for a malformed sequence, pos then left on the offending byte; 0xFFFD for an
// overlong or surrogate form or a code past U+10FFFF.
int NextUtf8Char(int& pos, std::string_view s);
// Writes the UTF-8 form of code (1 to 4 bytes) after the first len bytes of s.
void AppendUtf8Char(int& len, std::string& s, uint32_t code);
// Stores b at len + 1; s grows by a tenth plus nine bytes when full. The caller cuts s to len at the end.
void AppendByte(int& len, std::string& s, uint8_t b);
