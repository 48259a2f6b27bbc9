#pragma once
#include <string>

// The caption of a message box's button by its result (IDYES, IDNO ...) in the process's language,
// UTF-8; empty without a language.
std::string LanguageButtonTextUtf8(int result);
