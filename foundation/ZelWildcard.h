#pragma once
#include <string>
#include <string_view>

// Patterns with "*" (any run, also none) and "?" (one character); all else compared byte for byte.
// Matching runs in time proportional to text length times pattern length, whatever the stars.

// True when the whole Text fits the whole Pattern (a text equal to the pattern always matches).
bool MatchWildcard(std::string_view Pattern, std::string_view Text);

// Compares Text from Pos + 1 with the pattern at Pattern, which ends at a zero byte or at a
// character of Terminators. 0 on a match (Pos and Pattern then move past what matched); otherwise
// the sign gives the order of Text against the pattern: magnitude 2 when decided before any
// wildcard, 1 after one. A trailing "*" matches without consuming.
int CompareWildcard(int& Pos, std::string_view Text, const char*& Pattern, std::string_view Terminators = {});
// CompareWildcard from the start of S; on a match S loses what the pattern consumed.
int CutWildcardPrefix(std::string& S, const char* Pattern);
