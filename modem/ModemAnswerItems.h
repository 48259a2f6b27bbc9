#pragma once
#include <string>
#include <vector>

// The comma-separated items of an answer: quotes removed, blanks outside quotes dropped, and a
// bracketed range list such as "(0-3),(1,2)" kept as one item per bracket.
std::vector<std::string> AnswerItems(const std::string& text);
