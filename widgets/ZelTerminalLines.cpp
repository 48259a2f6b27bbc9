/*
 * Masks secrets in terminal traffic, renders bytes into coloured runs, and applies the limits of
 * the view and of the send history. Masking goes through the text frame by frame, cut at CR, and
 * then scans it for modem commands; TerminalSecretMask repeats this over the kept tail of each
 * stream, so that a secret split between two pieces is still found. The masking replaces
 * characters one for one, and the index arithmetic around it depends on that.
 * VZelTerminalLineBuilder renders bytes as it gets them and carries the open type, column and
 * counters from one call to the next.
 */
#include "widgets/ZelTerminalLines.h"

#include "foundation/HexText.h"
#include "platform/UiText.h"
#include "protocol/Kx7v4.h"

#include <QString>
#include <cmath>
#include <cstdio>

using M = VZelTerminal_Mode;

// The line type is the index, so the order of the rows matters: IsIncomingLineType and
// IsOutgoingLineType count on rows 0 to 5 alternating between the two directions. A row left out
// would still compile and leave null prefixes at the end. The rows that share the prefix "E "
// differ in their log prefix, which tells them apart in a log without colours.
const std::array<VZelTerminal_LineTypeInfo, kVZelTerminalLineTypeCount> LineTypeTable = {{
    {"+ ", M::Text, 0x000000, 0x0000FF, "+ "},
    {" - ", M::Text, 0x000000, 0x0000FF, "- "},
    {"+ #", M::Hex, 0x0000FF, 0x000000, "+ #"},
    {" - #", M::Hex, 0x0000FF, 0x000000, "- #"},
    {"+ ", M::Text, 0x0000FF, 0x000000, "+ "},
    {" - ", M::Text, 0x0000FF, 0x000000, "- "},
    {"E ", M::Raw, 0x800080, 0x800080, "E "},
    {"E ", M::Raw, 0xFF0000, 0xFF0000, "! "},
    {"E ", M::Raw, 0x008000, 0x008000, "EG "},
    {"E ", M::Raw, 0x000080, 0x000080, "EB "},
    {"E ", M::Raw, 0xA00000, 0xA00000, "!R "},
    {"E ", M::Raw, 0x0080FF, 0x0080FF, "A "},
    {"+ ", M::Text, 0x502820, 0x805020, "+B "},
    {" - ", M::Text, 0x502820, 0x805020, "-B "},
    {"+ ", M::Raw, 0x502820, 0x805020, "+B "},
    {" - ", M::Raw, 0x502820, 0x805020, "-B "},
    {"+ #", M::Hex, 0x502820, 0x000000, "+B#"},
    {" - #", M::Hex, 0x502820, 0x000000, "-B#"},
    {"+ ", M::Text, 0x5A5A5A, 0x282828, "+G "},
    {" - ", M::Text, 0x5A5A5A, 0x282828, "-G "},
    {"+ ", M::Raw, 0x5A5A5A, 0x282828, "+G "},
    {" - ", M::Raw, 0x5A5A5A, 0x282828, "-G "},
    {"+ #", M::Hex, 0x5A5A5A, 0x000000, "+G#"},
    {" - #", M::Hex, 0x5A5A5A, 0x000000, "-G#"},
    {"+ ", M::Text, 0x800080, 0x400040, "+M "},
    {" - ", M::Text, 0x800080, 0x400040, "-M "},
    {"+ ", M::Text, 0x0000C0, 0x000080, "+L "},
    {" - ", M::Text, 0x0000C0, 0x000080, "-L "},
    {"? ", M::Text, 0xFF0000, 0xFF0000, "? "},
}};

namespace {

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
  // `at` must not exceed the text's size, or the unsigned subtraction wraps round. Only the text
  // is converted to upper case, so `word` has to be in upper case already.
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

// The arguments of the PIN and lock-code commands up to the end of the command, and the codes of the
// dialled PIN and password changes ("**04*old*new*new#"); quotes, commas and stars stay so that the
// shape of the command can still be read.
void MaskModemSecrets(std::string& text)
{
  static constexpr std::string_view kCommands[] = {"+CPIN=", "+CPIN2=", "+CLCK=", "+CPWD=",
                                                   "**04*",  "**042*",  "**05*",  "**052*", "**03*"};
  for (size_t i = 0; i < text.size(); ++i) {
    for (std::string_view cmd : kCommands) {
      if (!StartsWithNoCase(text, i, cmd)) continue;
      size_t k = i + cmd.size();
      // For example, +CPIN="1234" becomes +CPIN="****". The argument ends at CR, LF, a semicolon
      // or a hash sign, so a second command after a semicolon is examined on its own.
      for (; k < text.size() && text[k] != '\r' && text[k] != '\n' && text[k] != ';' && text[k] != '#'; ++k)
        if (text[k] != '"' && text[k] != ',' && text[k] != '*') text[k] = '*';
      // The loop's ++i then goes on at k, the character that ended the argument.
      i = k - 1;
      break;
    }
  }
}

} // namespace

std::string MaskTerminalSecrets(std::string_view text)
{
  // Device frames begin at the start of a chunk or at a frame end.
  std::string out(text);
  size_t start = 0;
  while (start < out.size()) {
    // Searching from start + 1 leaves the CR at the front of the following piece and makes each
    // round advance: "ab\rcd" is handled as "ab" and "\rcd". `next` is found before the
    // replacement, so it stays right only while the masked piece is as long as the original.
    size_t next = out.find('\r', start + 1);
    if (next == std::string::npos) next = out.size();
    const std::string masked = Kx7MaskSecretFrame(std::string_view(out).substr(start, next - start));
    out.replace(start, next - start, masked);
    start = next;
  }
  MaskModemSecrets(out);
  return out;
}

std::string TerminalSecretMask::Next(std::string_view bytes, int type)
{
  if (type < 0 || type >= kVZelTerminalLineTypeCount) return MaskTerminalSecrets(bytes);
  std::string& open = open_[size_t(type)];
  const size_t before = open.size();
  open.append(bytes);
  const std::string masked = MaskTerminalSecrets(open);
  // The whole kept text is masked, but only the part for the new bytes is returned. After
  // "+CPIN=12", the piece "34\r" gives "**\r", because the command name is still in `open`.
  std::string shown = masked.substr(before);
  // A frame end starts the next frame and ends every masked argument: what lies before it changes
  // nothing after it.
  const size_t end = open.rfind('\r');
  // The CR itself stays as the first character, since the masking expects it at the front of a
  // frame. When it is already there, nothing needs to go.
  if (end != std::string::npos && end > 0) open.erase(0, end);
  // Bytes that never end (a line at the wrong speed) are not kept for ever: the front goes where
  // that leaves the masking of the rest as it is.
  constexpr size_t kKept = 256, kMost = 65536;
  if (open.size() > 2 * kKept) {
    const size_t cut = open.size() - kKept;
    const std::string whole = MaskTerminalSecrets(open);
    // With 600 bytes kept, the cut would drop 344 and leave 256. If a masked argument reaches
    // across the cut, the rest masked alone comes out differently, so the front stays for now.
    // Above kMost the front goes in either case, which bounds the memory used.
    if (MaskTerminalSecrets(std::string_view(open).substr(cut)) == std::string_view(whole).substr(cut) ||
        open.size() > kMost)
      open.erase(0, cut);
  }
  return shown;
}

void TerminalSecretMask::End(int type)
{
  if (type >= 0 && type < kVZelTerminalLineTypeCount) open_[size_t(type)].clear();
}

void TerminalSecretMask::Clear()
{
  for (std::string& s : open_) s.clear();
}

std::string TerminalTimeOfDay(platform::TDateTime now, char timeSeparator)
{
  double frac = now - std::floor(now);
  long long ms = std::llround(frac * 86400000.0);
  // Rounding can reach 86400000 in the last half millisecond of a day; the cap shows 23:59:59.999
  // instead of hour 24.
  if (ms >= 86400000) ms = 86399999;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d%c%02d%c%02d.%03d", int(ms / 3600000), timeSeparator, int(ms / 60000 % 60),
                timeSeparator, int(ms / 1000 % 60), int(ms % 1000));
  return buf;
}

std::vector<TerminalRun> VZelTerminalLineBuilder::Add(std::string_view bytes, int type, platform::TDateTime now,
                                                      char timeSeparator)
{
  std::vector<TerminalRun> runs;
  if (bytes.empty() || type < 0 || type >= VZelTerminal_lt_NoType) return runs;
  const VZelTerminal_LineTypeInfo& info = LineTypeTable[type];
  auto put = [&runs](std::string_view text, uint32_t color) {
    if (text.empty()) return;
    // Neighbouring pieces of one colour are joined, so plain text gives one run and not one for
    // each character.
    if (!runs.empty() && runs.back().Color == color) runs.back().Text += text;
    else runs.push_back({std::string(text), color});
  };

  if (type != openType_) {
    // The counter moves once for each line opened, not for each chunk; the first line shows 1, and
    // 999999 is followed by 0.
    counters_[type] = (counters_[type] + 1) % 1000000;
    std::string header;
    char count[16];
    std::snprintf(count, sizeof count, "%4d", counters_[type]);
    const bool counts = ShowOptions & vztsoShowLineCounts, times = ShowOptions & vztsoShowTimes;
    if (counts && times) header = std::string(count) + " @ " + TerminalTimeOfDay(now, timeSeparator) + ": ";
    else if (counts) header = std::string(count) + ": ";
    else if (times) header = TerminalTimeOfDay(now, timeSeparator) + ": ";
    if (openType_ != VZelTerminal_lt_NoType) put("\r\n", info.TextColor);
    column_ = 0;
    const std::string lead = header + info.Prefix;
    put(lead, info.TextColor);
    column_ += static_cast<int>(lead.size());
  }

  for (const char ch : bytes) {
    // The test comes before a byte is rendered, so an escape or hex group is never split and a
    // line can run past the limit: at column 500 with a limit of 500, an escape still fits and
    // ends at 505.
    if (column_ > MaxCharsPerLine) {
      put("\r\n", info.TextColor);
      column_ = 0;
    }
    const auto b = static_cast<unsigned char>(ch);
    switch (info.Mode) {
    case M::Text:
      if (b >= 32 && b <= 127) {
        put(std::string_view(&ch, 1), info.TextColor);
        column_ += 1;
      } else {
        const char esc[] = {'<', '#', HexDigitChar(b >> 4), HexDigitChar(b & 15), '>'};
        put(std::string_view(esc, 5), info.EscapeColor);
        column_ += 5;
      }
      break;
    case M::Hex: {
      const char hex[] = {' ', HexDigitChar(b >> 4), HexDigitChar(b & 15)};
      put(std::string_view(hex, 3), info.TextColor);
      column_ += 3;
      break;
    }
    case M::Raw:
      put(std::string_view(&ch, 1), info.TextColor);
      // Raw bytes carry their own line breaks, so the column starts again at either CR or LF.
      column_ = (b == '\n' || b == '\r') ? 0 : column_ + 1;
      break;
    }
  }
  openType_ = type;
  return runs;
}

std::string VZelTerminalLineBuilder::EndLine()
{
  if (openType_ == VZelTerminal_lt_NoType) return {};
  // With no type open, the next Add writes a new header even for the same type. The counters go
  // on; only Clear resets them.
  openType_ = VZelTerminal_lt_NoType;
  column_ = 0;
  return "\r\n";
}

void VZelTerminalLineBuilder::Clear()
{
  openType_ = VZelTerminal_lt_NoType;
  counters_.fill(0);
  column_ = 0;
}

int TerminalLinesToTrim(int lineCount, long long textLength, long long n, int maxLines, long long charLimit,
                        const std::function<long long(int)>& lineLength)
{
  if (lineCount <= maxLines && textLength + n <= charLimit) return 0;
  // Trimming goes a tenth below the limit, so the next few lines do not trim again: 1001 lines
  // with maxLines 1000 leave 900, and 101 go. If n alone exceeds charLimit, the loop below stops
  // at lineCount and all lines go.
  int trim = std::max(0, lineCount - (maxLines - maxLines / 10));
  long long remaining = textLength;
  for (int i = 0; i < trim; ++i) remaining -= lineLength(i);
  while (trim < lineCount && remaining + n > charLimit) remaining -= lineLength(trim++);
  return trim;
}

// A command without an argument, such as "AT+CPIN=", comes out of the masking unchanged and does
// not count as a secret.
bool TerminalLineHoldsSecret(std::string_view line) { return MaskTerminalSecrets(line) != line; }

bool PushTerminalHistory(std::vector<std::string>& items, const std::string& line)
{
  if (line.empty() || TerminalLineHoldsSecret(line)) return false;
  const QString wanted = platform::UiToQString(line);
  auto same = [&wanted](const std::string& item) {
    return platform::UiToQString(item).compare(wanted, Qt::CaseInsensitive) == 0;
  };
  // An equal first item keeps its old spelling: "at" does not replace "AT".
  if (!items.empty() && same(items.front())) return false;
  for (auto it = items.begin(); it != items.end(); ++it)
    if (same(*it)) {
      // The erase invalidates the iterator, so the loop must end here. `line` must not refer to an
      // element of `items`, because the erase shifts them before `line` is inserted.
      items.erase(it);
      break;
    }
  // Cutting to 20 leaves room for the new item, which makes 21.
  if (static_cast<int>(items.size()) >= kTerminalHistoryMax) items.resize(kTerminalHistoryMax - 1);
  items.insert(items.begin(), line);
  return true;
}

std::string TerminalSendBytes(std::string_view hexView, bool withTerminator, char terminator)
{
  std::string bytes = HexTextToBytes(hexView);
  // Since 0 selects CR, a zero byte can be sent only as part of the hex text.
  if (withTerminator) bytes += terminator ? terminator : '\r';
  return bytes;
}
