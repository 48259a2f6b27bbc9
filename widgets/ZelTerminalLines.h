#pragma once
#include "modem/VZelTerminalLineType.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kVZelTerminalLineTypeCount = 29;

// How a line type shows its bytes: printable text with escapes, hexadecimal pairs, or unchanged.
enum class VZelTerminal_Mode { Text, Hex, Raw };

struct VZelTerminal_LineTypeInfo {
  const char* Prefix;
  VZelTerminal_Mode Mode;
  uint32_t TextColor;   // 0xRRGGBB
  uint32_t EscapeColor; // 0xRRGGBB
  const char* LogPrefix;
};
extern const std::array<VZelTerminal_LineTypeInfo, kVZelTerminalLineTypeCount> LineTypeTable;

// Incoming and outgoing traffic types feed the two timing edits.
inline bool IsIncomingLineType(int type) { return type == 0 || type == 2 || type == 4; }
inline bool IsOutgoingLineType(int type) { return type == 1 || type == 3 || type == 5; }

// Traffic as it may be shown or logged: login and authentication frames of the device protocol and
// the arguments of the modem's PIN and lock-code commands are replaced by '*', length kept.
std::string MaskTerminalSecrets(std::string_view text);
// The line carries something MaskTerminalSecrets hides; such a line is never kept for reuse.
bool TerminalLineHoldsSecret(std::string_view line);

// Traffic arrives in pieces cut wherever the port handed them over: a secret is found on the line or
// frame it belongs to, so each type's stream is masked as one text from its last frame end (CR) on.
class TerminalSecretMask {
public:
  // What shows of `bytes`, the next piece of the stream of `type`; as long as `bytes`.
  std::string Next(std::string_view bytes, int type);
  // The line of `type` is whole: what follows starts afresh.
  void End(int type);
  void Clear();

private:
  std::array<std::string, kVZelTerminalLineTypeCount> open_{};
};

// Parts of the line header.
enum VZelTerminal_ShowOption : unsigned { vztsoShowLineCounts = 1u << 0, vztsoShowTimes = 1u << 1 };

// Time of day as "h:mm:ss.zzz" (hours at least one digit) with the given time separator.
std::string TerminalTimeOfDay(platform::TDateTime now, char timeSeparator);

// A piece of rendered text in one colour.
struct TerminalRun {
  std::string Text; // 8-bit, in the user-interface code page
  uint32_t Color;   // 0xRRGGBB
};

// The display-free state of the terminal view: which line is open, the per-type line counters and
// the length of the last line, and how added bytes are rendered into coloured runs.
class VZelTerminalLineBuilder {
public:
  unsigned ShowOptions = vztsoShowTimes;
  int MaxCharsPerLine = 500;

  // The runs that show `bytes` of `type`, continuing the open line of that type or starting a new
  // one (CR LF first when a line is open) with header and prefix. Bytes longer than the line length
  // break onto continuation lines without header. Empty bytes or lt_NoType give no runs and
  // change nothing.
  std::vector<TerminalRun> Add(std::string_view bytes, int type, platform::TDateTime now, char timeSeparator);
  // The CR LF that ends the open line, or empty when none is open.
  std::string EndLine();
  void Clear();
  // After the view was freed: the type still becomes the open one, nothing is rendered.
  void SetOpenType(int type) { openType_ = type; }

  int OpenType() const { return openType_; }
  int Counter(int type) const { return counters_.at(type); }
  int Column() const { return column_; }

private:
  int openType_ = VZelTerminal_lt_NoType;
  std::array<int, kVZelTerminalLineTypeCount> counters_{};
  int column_ = 0;
};

// How many of the oldest lines go before n characters are added: none while the view holds at most
// maxLines lines and the text plus n fits charLimit; else down to maxLines - maxLines / 10 lines,
// and further whole lines while the text plus n still exceeds charLimit. lineLength(i) is the
// length of line i including its line break.
int TerminalLinesToTrim(int lineCount, long long textLength, long long n, int maxLines, long long charLimit,
                        const std::function<long long(int)>& lineLength);

// The send-line history: `line` goes first, an equal item (ignoring letter case) is removed, at most
// 21 items stay. Nothing changes when it is already first, empty or holds a secret (the history is
// stored in the settings). True when the list changed.
inline constexpr int kTerminalHistoryMax = 21;
bool PushTerminalHistory(std::vector<std::string>& items, const std::string& line);

// The bytes a send produces from the hex view: with a terminator (0 means CR) or without.
std::string TerminalSendBytes(std::string_view hexView, bool withTerminator, char terminator);
