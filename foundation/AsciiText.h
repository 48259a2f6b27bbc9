#pragma once

// ASCII character classes for the parsers of numbers and codes, whatever C locale Qt has set.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
