#pragma once
#include "platform/Clock.h"

#include <stdexcept>
#include <string>
#include <vector>

// Texts of the report pages that come from language files. They are never handed to printf or
// strftime: the placeholders a page needs are filled here, and nothing else is interpreted.

// A language text whose placeholders do not fit what the page gives it.
class TReportTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Fills the placeholders "%" + kind of text with args in order ("%%" is one "%"). Any other
// placeholder, or more of them than args, throws TReportTextError.
std::string FillPlaceholders(const std::string& text, char kind, const std::vector<std::string>& args);

// The date and time in a pattern of "yyyy", "mm", "dd", "hh", "nn", "ss" ("mm" right after "hh" is
// the minutes); every other character is copied.
std::string FormatReportDate(const std::string& pattern, platform::TDateTime when);
