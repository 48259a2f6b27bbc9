#pragma once
#include <string>
#include <string_view>
#include <vector>

// Tokens, quoted literals and INI-like line lists over 8-bit texts. Positions follow the scanners'
// rule (ZelScanners.h): Pos holds the number of characters already consumed.

// Blank, comma and tab.
inline constexpr std::string_view kStandardSeparators = " ,\t";

// Reads the token starting at Pos + 1: a literal ("..." and #codes, decoded), a group "(...)"
// or a plain run up to a separator. SkipSeparator says on entry whether an ending separator is
// consumed too; it turns false when the token was not ended by a separator.
void NextTokenEx(int& Pos, std::string_view Text, std::string_view Separators, std::string& Token,
                 bool& SkipSeparator);
void NextToken(int& Pos, std::string_view Text, std::string& Token);
void NextTokenBy(int& Pos, std::string_view Text, std::string_view Separators, std::string& Token);
// The same from the start of S; S keeps what follows the token.
void CutTokenEx(std::string& S, bool& SkipSeparator, std::string_view Separators, std::string& Token);
void CutToken(std::string& S, std::string& Token);
void CutTokenBy(std::string& S, bool SkipSeparator, std::string_view Separators, std::string& Token);
// Skips leading characters of Chars and takes the run up to the next one; with Cut, S loses
// everything up to and including that character.
void CutWord(std::string& S, std::string_view Chars, bool Cut, std::string& Token);
// Cuts a bare name or name=value item off S. ValuePos is the 1-based position in Token of the
// value's first character. A malformed item cuts nothing (empty Token, ValuePos 1).
void CutNameValueEx(std::string& S, int& ValuePos, std::string_view Separators, std::string& Token);
void CutNameValue(std::string& S, int& ValuePos, std::string& Token);

// Writes S as a literal: printable runs quoted (quotes doubled), CR and LF as #13 and #10, other
// control characters as #n with KeepControls and dropped without.
std::string TextToLiteralEx(std::string_view S, bool KeepControls);
std::string TextToLiteral(std::string_view S);
// The text a literal stands for; hand-written literals are read leniently.
std::string LiteralToText(std::string_view Literal);

// Merges the sections and keys of Source into Target; sections whose name matches one of the
// Excluded wildcard patterns are left out. Returns true when Target changed.
bool MergeIniLines(std::vector<std::string>& Target, const std::vector<std::string>& Source, bool Replace,
                   const std::vector<std::string>& Excluded = {});
// The lines of a text ended by CR LF, CR or LF; a last line without an ending counts, an empty end does not.
std::vector<std::string> SplitTextLines(std::string_view text);
