#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One argument of FormatArgs: an integer, Boolean, character, floating-point number, text or pointer.
class TVarRec {
public:
  using Value = std::variant<int64_t, bool, char, double, std::string, const void*>;

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TVarRec(T v) : value_(static_cast<int64_t>(v))
  {
  }
  TVarRec(bool v) : value_(v) {}
  TVarRec(char v) : value_(v) {}
  TVarRec(double v) : value_(v) {}
  TVarRec(const char* v) : value_(std::string(v)) {}
  TVarRec(std::string v) : value_(std::move(v)) {}
  TVarRec(std::string_view v) : value_(std::string(v)) {}
  TVarRec(const void* v) : value_(v) {}

  const Value& value() const { return value_; }

private:
  Value value_;
};

// One argument as text; Width (0: none) right-aligns floating-point numbers with blanks.
std::string VarRecToText(const TVarRec& Arg, int Width);

// Fills the placeholders of Msg: "%n" or "%(n)" inserts argument n (from 1), "%%" a "%";
// "%W:n" pads to width W, the fill and alignment given by a run of blanks, "-" or "0" before W
// (one: right, two: left, three: centred). Malformed placeholders insert nothing.
std::string FormatArgs(std::string_view Msg, const std::vector<TVarRec>& Args);

// Floating-point text in the general form: 15 significant digits, fixed or scientific whichever
// the magnitude asks for, with the decimal separator of the current format settings.
std::string FloatToTextGeneral(double Value);
