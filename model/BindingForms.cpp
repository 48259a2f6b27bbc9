/*
 * Converts setting bytes to the text an edit shows and back, and holds the arithmetic for track
 * bars, scroll bars, column navigation and zone drawing. The functions keep no state between
 * calls. Conversions from text that can fail report it through error and still return a value, so
 * the caller must look at both.
 */
#include "model/BindingForms.h"

#include "foundation/DurationText.h"
#include "foundation/NumberText.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/ValidityPeriod.h"
#include "model/ModelServices.h"
#include "model/ValueCodings.h"

#include <algorithm>

uint8_t IntervalTextToByte(std::string_view text, int decimals, uint8_t min, uint8_t max, uint8_t current,
                           std::string_view unit, bool& error)
{
  const int32_t r = WholeScaledInt(text, decimals, unit, error, 0, true);
  // Min - 1 stands for no number, as a text that is none.
  if (error || r == int32_t(min) - 1) {
    error = true;
    return current;
  }
  // With min 5, a result of 4 was already taken as no number and kept current, while 3 is raised
  // to 5.
  if (r < min) {
    error = true;
    return min;
  }
  if (r > max) {
    error = true;
    return max;
  }
  return uint8_t(r);
}

std::string IntervalByteToText(uint8_t value, int decimals, const std::string& suffix)
{
  return ScaledIntToText(value, decimals) + suffix;
}

uint8_t Interval2TextToByte(std::string_view text, int32_t min, int32_t max, uint8_t current, bool& error)
{
  // The fallback for text that is no number must lie below any min passed in, so that it ends as
  // out of range and current is kept.
  const int64_t r = WholeDecimalDef(text, -100000);
  error = r < min || r > max;
  // A negative number is stored as two's complement: -5 becomes 251, which Interval2ByteToText
  // turns back into -5 when min is negative.
  return error ? current : uint8_t(r & 0xFF);
}

std::string Interval2ByteToText(uint8_t value, int32_t min)
{
  return std::to_string(min < 0 ? int(int8_t(value)) : int(value));
}

uint8_t ValidityPeriodTextToByte(std::string_view text, std::string_view unitLetters, bool& error)
{
  bool bad = false;
  int64_t s = TextHMStoInt(text, bad, unitLetters, 4);
  error = bad;
  // No usable duration gives three days; others are held between five minutes and 63 weeks, all in
  // seconds here. Each correction sets error.
  if (s <= 0) {
    s = 259200;
    error = true;
  } else if (s < 300) {
    s = 300;
    error = true;
  } else if (s > 38102400) {
    s = 38102400;
    error = true;
  }
  return ValidityPeriodCode(s);
}

uint8_t ValidityPeriodTypedToByte(std::string_view text, std::string_view unitLetters, bool& error)
{
  const uint8_t code = ValidityPeriodTextToByte(text, unitLetters, error);
  if (error) return code;
  bool bad = false;
  // The code has coarser steps than seconds, so the typed time is accepted only if decoding the
  // code gives exactly the same seconds.
  error = ValidityPeriodSeconds(code) != TextHMStoInt(text, bad, unitLetters, 4);
  return code;
}

std::string ValidityPeriodByteToText(uint8_t code, std::string_view unitLetters)
{
  const int32_t s = ValidityPeriodSeconds(code);
  // From one day to just under 32 days the text is a bare count of days, rounded to the nearest:
  // 259200 seconds give 3.
  if (s >= 86400 && s <= 2764799) return std::to_string((s + 43200) / 86400);
  return IntToTextHMS(s, unitLetters);
}

uint8_t ValidityPeriodFileTextToByte(std::string_view text, std::string_view unitLetters, bool& error)
{
  // A file's duration between the code's steps is as much a fault as a typed one: never rounded up.
  const uint8_t code = ValidityPeriodTypedToByte(text, unitLetters, error);
  // Other languages' unit letters are tried only after the caller's have failed; if none fits, the
  // code from the first attempt is returned with error still set.
  for (std::string_view letters : kLanguagesTimeUnitNames) {
    if (!error) break;
    const uint8_t other = ValidityPeriodTypedToByte(text, letters, error);
    if (!error) return other;
  }
  return code;
}

std::string InterfaceTimeUnitNames()
{
  std::string letters = modelsvc::SuffixedText("General", "TimeUnitNames", std::string(kDefaultTimeUnitNames));
  // A language file that names fewer or more units than seven would shift the units.
  if (letters.size() != kDefaultTimeUnitNames.size()) letters = kDefaultTimeUnitNames;
  return letters;
}

uint8_t TenthsTextToByte(std::string_view text, uint8_t current, std::string_view unit, bool& error)
{
  const int32_t r = WholeScaledInt(text, 1, unit, error, 0, false);
  // One below the lowest value again means no number: -1 keeps current, while -2 becomes 0 and 300
  // becomes 255.
  if (error || r == -1) {
    error = true;
    return current;
  }
  if (r < 0 || r > 255) {
    error = true;
    return r < 0 ? 0 : 255;
  }
  return uint8_t(r);
}

std::string TenthsByteToText(uint8_t value, const std::string& suffix) { return ScaledIntToText(value, 1) + suffix; }

uint8_t ShrinkedTextToByte(const ByteIntervalScale& s, std::string_view text, bool& error)
{
  bool invalid = false;
  const int64_t r = WholeScaledInt(text, s.decimals, s.suffix, invalid, s.editMin, true);
  error = true;
  if (invalid) return s.byteMin;
  if (r < s.editMin) return s.byteMin;
  if (r > s.editMax) return s.byteMax;
  error = false;
  const int64_t span = int64_t(s.editMax) - s.editMin;
  if (span == 0) return s.byteMin;
  // Adding half the span rounds to the nearest. With bytes 0 to 100 and edits 0 to 250, 4 gives
  // (400 + 125) / 250 = 2.
  return uint8_t(((int64_t(s.byteMax) - s.byteMin) * (r - s.editMin) + span / 2) / span + s.byteMin);
}

std::string ShrinkedByteToText(const ByteIntervalScale& s, uint8_t value)
{
  const int64_t bytes = int64_t(s.byteMax) - s.byteMin;
  if (bytes == 0) return ScaledIntToText(s.editMin, s.decimals) + s.suffix;
  // The reverse of ShrinkedTextToByte: on a scale of bytes 0 to 100 and edits 0 to 250, byte 2
  // shows (500 + 50) / 100 = 5, so a typed 4 comes back as 5. A byte outside the scale is
  // extrapolated, not clamped.
  const int64_t e = ((int64_t(value) - s.byteMin) * (int64_t(s.editMax) - s.editMin) + bytes / 2) / bytes + s.editMin;
  return ScaledIntToText(int32_t(e), s.decimals) + s.suffix;
}

uint8_t BcdTextToByte(std::string_view text, uint8_t min, uint8_t max, uint8_t current, bool& error)
{
  int32_t r = WholeScaledInt(text, 0, {}, error, 0, true);
  // min and max are plain numbers but current is BCD, so it is decoded before the range check.
  if (error) r = BcdToByte(current);
  if (r < min) {
    r = min;
    error = true;
  } else if (r > max) {
    r = max;
    error = true;
  }
  return ByteToBcd(uint8_t(r));
}

std::string BcdByteToText(uint8_t value)
{
  // At least two digits: a byte above 0x99 decodes past 99 and shows all of its digits.
  const int v = BcdToByte(value);
  std::string text = std::to_string(v);
  if (v < 10) text.insert(0, 1, '0');
  return text;
}

uint8_t TrackPositionToValue(int position, uint8_t current, uint8_t mask, const std::vector<uint8_t>& table)
{
  if (position < 0 || position >= int(table.size()) || mask == 0) return current;
  // Only the masked bits change: current 0xA5 with mask 0x0F and table entry 3 gives 0xA3.
  return uint8_t((current & ~mask) | (table[position] & mask));
}

int TrackValueToPosition(uint8_t value, uint8_t mask, const std::vector<uint8_t>& table)
{
  for (size_t p = 0; p < table.size(); ++p)
    if (table[p] == (value & mask)) return int(p);
  return 0;
}

int ImageIndexOfValue(uint8_t value, uint8_t mask, const std::vector<uint8_t>& table)
{
  // Searches from the end, so with table 0, 1, 1 the value 1 gives index 2, where
  // TrackValueToPosition gives 1; no match is -1 here and 0 there.
  for (int i = int(table.size()) - 1; i >= 0; --i)
    if (table[i] == (value & mask)) return i;
  return -1;
}

namespace {

// The number's characters, and in end where the reading stopped.
std::string ReadSmsCentreNumber(std::string_view text, size_t& end)
{
  std::string number;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '"' || c == '\'') continue;
    if (c == '+' || (c >= '0' && c <= '9')) {
      number += c;
      ++i;
      break;
    }
    end = i;
    return number;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') number += c;
    else if (c != ' ' && c != '-') break;
  }
  end = i;
  return number;
}

} // namespace

std::string SmsCentreNumberOf(std::string_view text)
{
  size_t end = 0;
  return ReadSmsCentreNumber(text, end);
}

std::string SmsCentreTextToBytes(std::string_view text, bool& error)
{
  error = false;
  if (text.empty()) return {};
  // Blanks and quotes before the number; after it only an operator's name in quotes may follow.
  const size_t start = std::min(text.find_first_not_of(" \"'"), text.size());
  const std::string_view rest = text.substr(start);
  // Cleaned as every typed phone number is.
  std::string number = NormalisePhoneText(rest.substr(0, rest.find_first_of("\"'")));
  const size_t first = !number.empty() && number[0] == '+' ? 1 : 0;
  const size_t digits = number.size() - first;
  // The cleaned number is returned even with error set; a plus alone has no digits and is a fault.
  error = digits == 0 || digits > size_t(kMaxPhoneDigits) ||
          !std::all_of(number.begin() + std::ptrdiff_t(first), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  return number;
}

std::string DeviceLanguageOf(std::string_view text)
{
  std::string code;
  // Up to four characters are taken so that DeviceLanguageTextToBytes can tell a code that is too
  // long by its size: ENGL fails, ENG (English) passes.
  for (size_t i = 0; i < text.size() && i < 4; ++i) {
    if (text[i] == ' ' || text[i] == '(') break;
    code += text[i];
  }
  return code;
}

std::string DeviceLanguageTextToBytes(std::string_view text, bool& error)
{
  std::string code = DeviceLanguageOf(text);
  // After the code only the language's name in brackets may follow, never other letters.
  const size_t rest = text.find_first_not_of(' ', code.size());
  error = code.size() != 3 || (rest != std::string_view::npos && text[rest] != '(');
  return code;
}

namespace {

// Lines cut at CR LF or LF (as a file read as XML gives its line ends) up to the first empty one; a
// last line without a line end counts.
std::vector<std::string_view> LinesToFirstEmpty(std::string_view text)
{
  // The lines are views into text, so they are valid only while its characters live.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) break;
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace

std::string MemoTextToBytes(std::string_view text)
{
  std::string value;
  for (std::string_view line : LinesToFirstEmpty(text)) value += line;
  return value;
}

std::vector<std::string> StringListItems(std::string_view bytes)
{
  std::vector<std::string> items;
  // Each item follows its length byte, and a zero closes the list: 2, A, B, 1, C, 0 gives AB and
  // C. Without the closing zero nothing is read.
  if (bytes.empty() || bytes.back() != 0) return items;
  bytes.remove_suffix(1);
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t n = uint8_t(bytes[i++]);
    // A length running past the value takes what is there.
    items.emplace_back(bytes.substr(i, std::min(n, bytes.size() - i)));
    i += n;
  }
  return items;
}

std::string StringListFromItems(const std::vector<std::string>& items)
{
  std::string value;
  for (const std::string& item : items) {
    const size_t n = std::min<size_t>(item.size(), 255);
    value += char(n);
    value.append(item, 0, n);
  }
  value += '\0';
  return value;
}

std::string StringListBytesToText(std::string_view bytes)
{
  std::string text;
  const std::vector<std::string> items = StringListItems(bytes);
  for (size_t i = 0; i < items.size(); ++i) text += (i ? "\r\n" : "") + items[i];
  return text;
}

std::string StringListTextToBytes(std::string_view text)
{
  std::vector<std::string> items;
  for (std::string_view line : LinesToFirstEmpty(text)) items.emplace_back(line);
  return StringListFromItems(items);
}

int NavigationSteps(int key, const PageScrollBar* bar)
{
  int page = 1;
  // A hidden bar makes the page its whole range, maximum + 1 steps; without a bar a page is one
  // step.
  if (bar) page = bar->visible ? bar->pageSize : bar->maximum + 1;
  switch (key) {
  case VK_UP: return -1;
  case VK_DOWN: return 1;
  case VK_PRIOR: return -page;
  case VK_NEXT: return page;
  default: return 0;
  }
}

int ScrollBarAbsorb(PageScrollBar& bar, int steps)
{
  if (steps > 0) {
    // The bar moves as far as it can and the steps left over are returned. With maximum 9, page 4
    // and position 5 there is room for 1, so 3 steps move it to 6 and return 2.
    const int room = bar.visible ? bar.maximum - bar.pageSize - bar.position + 1 : 0;
    if (room < steps) {
      bar.position += std::max(room, 0);
      return steps - std::max(room, 0);
    }
    bar.position += steps;
    return 0;
  }
  if (steps < 0) {
    if (bar.position + steps < 0) {
      steps += bar.position;
      bar.position = 0;
      return steps;
    }
    bar.position += steps;
    return 0;
  }
  return 0;
}

int NextInColumn(const std::vector<ControlBox>& siblings, int from, int direction, int parentHeight)
{
  const ControlBox& c = siblings[from];
  int best = -1;
  for (int i = 0; i < int(siblings.size()); ++i) {
    const ControlBox& s = siblings[i];
    // A column is made of boxes with the same left and width; the nearest top wins, and -1 means
    // there is none.
    if (i == from || !s.usable || s.left != c.left || s.width != c.width) continue;
    if (direction > 0) {
      if (s.top > c.top && s.top < parentHeight + 10 && (best < 0 || s.top < siblings[best].top)) best = i;
    } else {
      if (s.top < c.top && s.top > -10 && (best < 0 || s.top > siblings[best].top)) best = i;
    }
  }
  return best;
}

int ZoneRow(int value, int min, int max, int height, int hh)
{
  // min lands at height - hh - 6 and max at hh + 6. The two must differ, as their difference is
  // the divisor.
  return (height - hh - 6) - int((int64_t(value) - min) * (height - 2 * hh - 12) / (int64_t(max) - min));
}

int ZoneValue(uint8_t byte, int min) { return min < 0 ? int(int8_t(byte)) : int(byte); }

std::pair<int, int> ZoneTextTops(int yL, int yH, int textHeight, int height)
{
  const bool hAbove = yH <= yL;
  const int upper = hAbove ? yH : yL, lower = hAbove ? yL : yH;
  int top = upper - textHeight / 2, bottom = lower - textHeight / 2;
  // Texts that would overlap are put directly above and below the middle: yL 50, yH 44 and a text
  // height of 12 give tops 47 and 35.
  if (bottom - top < textHeight) {
    const int middle = (upper + lower) / 2;
    top = middle - textHeight;
    bottom = middle;
  }
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  if (bottom + textHeight > height) {
    top -= bottom + textHeight - height;
    bottom = height - textHeight;
  }
  // The first of the pair belongs to yL, the second to yH, whichever is higher up.
  return hAbove ? std::pair{bottom, top} : std::pair{top, bottom};
}
