#pragma once
#include <string>
#include <string_view>
#include <vector>

// The phone-list dialog's text forms: what the phone edit lets through, and the clipboard lines
// (phone, tab, first extra field, tab, second extra field, CR LF).

// Control characters and the characters of a number to call (digits, "*", "#", "+") pass; the rest is
// dropped.
bool PhoneEditAccepts(char ch);

struct PhoneLine {
  std::string Phone, Extra1, Extra2;
};

std::string FormatPhoneLines(const std::vector<PhoneLine>& lines);
// A line ends as SplitTextLines has it (CR LF, a lone LF or a lone CR); the second extra field
// takes the rest of its line. Lines come back as they are, empty phones included: whether a phone
// is worth an entry is the list's to say.
std::vector<PhoneLine> SplitPhoneLines(std::string_view text);
