#pragma once
#include <string>
#include <string_view>

// Range lists: items "a" or "a-b" of non-negative decimal numbers separated by ",". A normalised list has
// ascending items that neither overlap nor touch, and writes a range of one number as that number.

// A list in parentheses such as "(1-5,7)" as a normalised list. bad is set when the text is not enclosed in
// "(" and ")"; it is read all the same.
void ParseRangeList(std::string_view text, bool& bad, std::string& list);
// Reads one item at pos (1-based, next character). The caller sets first and last to -1 before each item;
// nothing is read while last is not -1. A malformed item leaves last at -1, a non-number also first.
void NextRange(std::string_view list, int& pos, int& first, int& last);
// Appends "first" or "first-last", with a "," when list is not empty.
void AppendRange(std::string& list, int first, int last);
// Reading of a list stops at its end or at its first malformed item.
std::string RangeListUnion(std::string_view a, std::string_view b);
std::string RangeListSubtract(std::string_view a, std::string_view b);
// Malformed items are passed over; reading stops at the first item without a number.
bool RangeListContains(std::string_view list, int n);
