#pragma once
#include <array>
#include <string>
#include <string_view>

// Conversions between 8-bit texts of a Windows code page (by number: 1250, 1252, 65001 ...) and wide texts.
// Code page 0 is the machine's ANSI code page, taken as 1252 here.

constexpr int kMachineAnsiCodePage = 1252;

// Whether the code page can be converted; language files may name any number.
bool IsCodePageAvailable(int codePage);
// A byte the code page leaves undefined becomes the wide character of the same value, so nothing is lost.
// An unavailable code page is a programming fault (std::invalid_argument); check IsCodePageAvailable first.
std::u16string CodePageToWide(std::string_view text, int codePage);
// A character the code page lacks becomes "?".
std::string WideToCodePage(std::u16string_view text, int codePage);
// The same; lost tells whether a character became "?" that way.
std::string WideToCodePage(std::u16string_view text, int codePage, bool& lost);

// The text composed (NFC): a letter given as its base and a combining mark ("a" + U+0301) becomes the
// one letter ("á"), as every rule that follows compares whole letters.
std::u16string ComposedText(std::u16string_view text);
// The same as a view: the text itself where composing cannot change it (no unit from U+0300 up, as
// most texts), else the composed text, kept in store.
std::u16string_view ComposedView(std::u16string_view text, std::u16string& store);
// The mark-free form plain text writes a character with ("ř" -> "r", "ß" -> "ss", "€" -> "EUR");
// empty when it has none.
std::u16string PlainForm(char16_t ch);

// The text composed first, then as WideToCodePage, but a letter the code page lacks becomes its plain letter where the code page has
// that one ("å" -> "a", "Å" -> "A"), and is added once to folded. Only a character without such a
// letter becomes "?" and sets lost.
std::string WideToCodePageFolded(std::u16string_view text, int codePage, std::u16string& folded, bool& lost);

// The code page of the texts a device keeps (names, SMS texts, commands), whatever the language of
// the interface: the devices were made for windows-1250.
constexpr int kDeviceCodePage = 1250;
// The code page's upper case of every byte (a byte without a one-byte upper case stays as it is);
// built once per code page. An unavailable code page upper-cases ASCII letters only.
const std::array<char, 256>& UpperCaseTable(int codePage);
