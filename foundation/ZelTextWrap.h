#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a text in the caller's font, in pixels.
using TTextWidth = std::function<int(const std::string& Text)>;

// Fills Lines with Text broken into lines no wider than Width. Blanks, CR and LF all separate
// words; a word wider than Width alone is broken between characters.
void WrapTextToLines(std::string_view Text, std::vector<std::string>& Lines, const TTextWidth& TextWidth, int Width);
