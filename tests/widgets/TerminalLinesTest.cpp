/*
 * Checks the part of the terminal that needs no window: chunks of traffic become coloured text
 * runs, codes are starred out, and small helpers decide on trimming, history entries and the bytes
 * to send. The line builder and the secret mask carry state from call to call: the builder its
 * open line type and counters, the mask the progress of a secret within a line type. The order of
 * calls within a test therefore matters, and a clean start needs a new object.
 */
#include "protocol/KxCheckedFrame.h"
#include "widgets/ZelTerminalLines.h"

#include <gtest/gtest.h>

namespace {

constexpr platform::TDateTime kNoon = 46000.5; // 12:00:00.000

std::string Joined(const std::vector<TerminalRun>& runs)
{
  std::string s;
  for (const TerminalRun& r : runs) s += r.Text;
  return s;
}

// With no options set, the count and the time are left out and a line starts with its type mark
// alone, such as "+ " or "E ".
VZelTerminalLineBuilder Plain()
{
  VZelTerminalLineBuilder b;
  b.ShowOptions = 0;
  return b;
}

TEST(TerminalLines, ReceivedCrShowsAsEscapeOnTextLinesAndAsHexOnBinaryLines)
{
  VZelTerminalLineBuilder b = Plain();
  std::vector<TerminalRun> runs = b.Add("OK\r", VZelTerminal_ltInLine, kNoon, ':');
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Text, "+ OK");
  EXPECT_EQ(runs[0].Color, 0x000000u);
  EXPECT_EQ(runs[1].Text, "<#0D>");
  EXPECT_EQ(runs[1].Color, 0x0000FFu);

  runs = b.Add("\r", VZelTerminal_ltInBin, kNoon, ':');
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, "\r\n+ # 0D");
  EXPECT_EQ(runs[0].Color, 0x0000FFu);
}

TEST(TerminalLines, SameTypeContinuesOneLineAndAnotherTypeStartsANewOne)
{
  VZelTerminalLineBuilder b;
  b.ShowOptions = vztsoShowLineCounts;
  EXPECT_EQ(Joined(b.Add("AT", VZelTerminal_ltOutLine, kNoon, ':')), "   1:  - AT");
  EXPECT_EQ(Joined(b.Add("I", VZelTerminal_ltOutLine, kNoon, ':')), "I");
  EXPECT_EQ(Joined(b.Add("OK", VZelTerminal_ltInLine, kNoon, ':')), "\r\n   1: + OK");
  EXPECT_EQ(b.EndLine(), "\r\n");
  // With no line open there is nothing to end. The next Add then needs no leading CR LF either,
  // but still raises the count of its type to 2.
  EXPECT_EQ(b.EndLine(), "");
  EXPECT_EQ(Joined(b.Add("ATZ", VZelTerminal_ltOutLine, kNoon, ':')), "   2:  - ATZ");
  EXPECT_EQ(b.Counter(VZelTerminal_ltOutLine), 2);
}

TEST(TerminalLines, HeaderFollowsTheShowOptions)
{
  struct Case {
    unsigned options;
    const char* expected;
  } cases[] = {
      {vztsoShowLineCounts | vztsoShowTimes, "   1 @ 9.05.07.008: E x"},
      {vztsoShowLineCounts, "   1: E x"},
      {vztsoShowTimes, "9.05.07.008: E x"},
      {0, "E x"},
  };
  // 9:05:07.008 is 32400 + 300 + 7.008 = 32707.008 seconds, divided down to a fraction of a day.
  // The hour is expected without a leading zero, the other parts with theirs.
  const platform::TDateTime t = 46000 + (9 * 3600 + 5 * 60 + 7.008) / 86400.0;
  for (const Case& c : cases) {
    VZelTerminalLineBuilder b;
    b.ShowOptions = c.options;
    EXPECT_EQ(Joined(b.Add("x", VZelTerminal_ltExtraG, t, '.')), c.expected) << c.options;
  }
}

TEST(TerminalLines, LongChunkBreaksIntoContinuationLinesWithoutHeader)
{
  VZelTerminalLineBuilder b = Plain();
  const std::string text = Joined(b.Add(std::string(1200, 'a'), VZelTerminal_ltExtra, kNoon, ':'));
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 3), "E a");
  // The header counts towards the length: the 2 characters of "E " and 499 of the chunk make 501.
  // The second line takes 501 more, which leaves 200 for the third.
  EXPECT_EQ(lines[0].size(), 501u);
  EXPECT_EQ(lines[1], std::string(501, 'a'));
  EXPECT_EQ(lines[2], std::string(1200 - 499 - 501, 'a'));
}

TEST(TerminalLines, EmptyChunkOrNoTypeChangesNothing)
{
  VZelTerminalLineBuilder b = Plain();
  b.Add("x", VZelTerminal_ltInLine, kNoon, ':');
  EXPECT_TRUE(b.Add("", VZelTerminal_ltOutLine, kNoon, ':').empty());
  EXPECT_TRUE(b.Add("y", VZelTerminal_lt_NoType, kNoon, ':').empty());
  EXPECT_EQ(b.OpenType(), VZelTerminal_ltInLine);
  EXPECT_EQ(b.Counter(VZelTerminal_ltOutLine), 0);
  b.Clear();
  EXPECT_EQ(b.OpenType(), VZelTerminal_lt_NoType);
  EXPECT_EQ(b.Counter(VZelTerminal_ltInLine), 0);
}

// What a stream of pieces shows: each piece masked as part of the stream.
std::string ShownInPieces(TerminalSecretMask& mask, const std::vector<std::string_view>& pieces, int type)
{
  std::string shown;
  for (std::string_view p : pieces) {
    const std::string one = mask.Next(p, type);
    // Masking replaces byte for byte and holds nothing back for a later call, so a piece comes out
    // at the length it went in.
    EXPECT_EQ(one.size(), p.size());
    shown += one;
  }
  return shown;
}

TEST(TerminalLines, SecretsAreMaskedBeforeTheyAreShown)
{
  const std::string login = "\r" + kxframe::BuildFrameOf(0x12, {0x84, 1, 2, 3}, 5);
  const std::string read = kxframe::BuildFrameOf(0x05, {1, 0}, 5);
  const std::string reply = kxframe::BuildFrameOf(0x91, {0x74, 1, 9, 4, 3, 2, 1}, 5);
  const std::string shown = MaskTerminalSecrets("\r" + read + login);
  EXPECT_EQ(shown.size(), login.size() + 1 + read.size());
  EXPECT_NE(shown.find("\r\x12**"), std::string::npos);

  // Quotes and commas survive while the arguments are starred, "SC" and 0 included. An unquoted
  // code ends at ';', so a command joined after it stays readable. In the dialled strings the
  // stars run on to the '#', over the separators too. The reply frame keeps its first byte and its
  // closing CR, hence size - 2 stars.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"AT+CPIN=\"1234\"\r", "AT+CPIN=\"****\"\r"},
      {"at+cpin2=5678;+CSQ\r", "at+cpin2=****;+CSQ\r"},
      {"AT+CLCK=\"SC\",0,\"1234\"\r", "AT+CLCK=\"**\",*,\"****\"\r"},
      {"AT+CPWD=\"SC\",\"1234\",\"5678\"\r", "AT+CPWD=\"**\",\"****\",\"****\"\r"},
      {"ATD**04*1234*5678*5678#;\r", "ATD**04***************#;\r"},
      {"ATD**052*12345678*5678*5678#\r", "ATD**052*******************#\r"},
      {"AT+CPIN?\r", "AT+CPIN?\r"},
      {"+CPIN: READY\r\n", "+CPIN: READY\r\n"},
      // A modem's echo and answer, and a device's login and its reply among other frames.
      {"\r\nOK\r\nAT+CPIN=\"4321\"\r\r\nOK\r\n", "\r\nOK\r\nAT+CPIN=\"****\"\r\r\nOK\r\n"},
      {read + login, MaskTerminalSecrets(read) + MaskTerminalSecrets(login)},
      {read + reply + read, read + reply.substr(0, 1) + std::string(reply.size() - 2, '*') + "\r" + read},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskTerminalSecrets(c.in), c.out) << c.in;
    // Whatever the pieces the port hands over: split at every byte, and byte by byte.
    for (size_t at = 1; at < c.in.size(); ++at) {
      // Each cut needs its own mask, or state from the round before would carry over. The cut runs
      // from 1 to size - 1, so neither piece is empty.
      TerminalSecretMask mask;
      const std::string_view in(c.in);
      EXPECT_EQ(ShownInPieces(mask, {in.substr(0, at), in.substr(at)}, VZelTerminal_ltInLine), c.out)
          << c.in << " cut at " << at;
    }
    TerminalSecretMask mask;
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < c.in.size(); ++i) bytes.push_back(std::string_view(c.in).substr(i, 1));
    EXPECT_EQ(ShownInPieces(mask, bytes, VZelTerminal_ltInBin), c.out) << c.in;
  }
}

TEST(TerminalLines, AStreamsSecretEndsWithItsLineAndStaysInItsType)
{
  TerminalSecretMask mask;
  // Another type's piece between the halves changes nothing; a line added whole ends its secret.
  EXPECT_EQ(mask.Next("AT+CPIN=\"12", VZelTerminal_ltOutLine), "AT+CPIN=\"**");
  EXPECT_EQ(mask.Next("34", VZelTerminal_ltInLine), "34");
  EXPECT_EQ(mask.Next("34\"\r", VZelTerminal_ltOutLine), "**\"\r");
  EXPECT_EQ(mask.Next("Modem: AT+CPIN=1", VZelTerminal_ltExtraA), "Modem: AT+CPIN=*");
  // No CR closed this line, so the mask would go on starring; End is what lets the next text of
  // this type through.
  mask.End(VZelTerminal_ltExtraA);
  EXPECT_EQ(mask.Next("1234 signal", VZelTerminal_ltExtraA), "1234 signal");
  // Bytes that never end are not kept whole, and a secret among them is still masked.
  std::string noise(5000, 'x');
  EXPECT_EQ(mask.Next(noise, VZelTerminal_ltInBin), noise);
  EXPECT_EQ(mask.Next("AT+CPIN=", VZelTerminal_ltInBin), "AT+CPIN=");
  EXPECT_EQ(mask.Next(noise, VZelTerminal_ltInBin), std::string(noise.size(), '*'));
  EXPECT_EQ(mask.Next("\r1234", VZelTerminal_ltInBin), "\r1234");
}

TEST(TerminalLines, TrimmingKeepsNineTenthsOfTheLineLimit)
{
  const auto len = [](int) { return 10LL; };
  EXPECT_EQ(TerminalLinesToTrim(11000, 110000, 10, 11000, 6553500, len), 0);
  // One line over the limit cuts down to 11000 * 9 / 10 = 9900 lines, so 1101 go. Exactly at the
  // limit, none do.
  EXPECT_EQ(TerminalLinesToTrim(11001, 110010, 10, 11000, 6553500, len), 11001 - 9900);
  // The character limit takes further whole lines: 100 lines of 10 with room for 500 + 40.
  EXPECT_EQ(TerminalLinesToTrim(100, 1000, 40, 1100, 540, len), 50);
  // The 1000 new characters exceed the limit of 540 by themselves, and the result stops at the 3
  // lines there are.
  EXPECT_EQ(TerminalLinesToTrim(3, 30, 1000, 1100, 540, len), 3);
}

TEST(TerminalLines, HistoryHoldsTwentyOneLinesNewestFirstWithoutCaseDuplicates)
{
  std::vector<std::string> h;
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(PushTerminalHistory(h, "AT+" + std::to_string(i)));
  ASSERT_EQ(h.size(), 21u);
  EXPECT_EQ(h.front(), "AT+29");
  EXPECT_EQ(h.back(), "AT+9");

  // The newest entry already matches apart from case, so nothing is added. A match further down,
  // as with "at+20", gives way to the new spelling at the front.
  EXPECT_FALSE(PushTerminalHistory(h, "at+29"));
  EXPECT_FALSE(PushTerminalHistory(h, ""));
  EXPECT_TRUE(PushTerminalHistory(h, "at+20"));
  EXPECT_EQ(h.size(), 21u);
  EXPECT_EQ(h[0], "at+20");
  EXPECT_EQ(std::count_if(h.begin(), h.end(), [](const std::string& s) { return s == "AT+20"; }), 0);
}

TEST(TerminalLines, HistoryNeverTakesALineHoldingACode)
{
  std::vector<std::string> h{"AT"};
  for (const char* line : {"AT+CPIN=\"1234\"", "at+cpin2=5678", "AT+CLCK=\"SC\",1,\"1234\"",
                           "AT+CPWD=\"P2\",\"1111\",\"2222\"", "ATD**05*12345678*1234*1234#"}) {
    EXPECT_TRUE(TerminalLineHoldsSecret(line)) << line;
    EXPECT_FALSE(PushTerminalHistory(h, line)) << line;
  }
  EXPECT_EQ(h, std::vector<std::string>{"AT"});
  EXPECT_TRUE(PushTerminalHistory(h, "AT+CPIN?"));
  EXPECT_FALSE(TerminalLineHoldsSecret("ATD+420603123456;"));
}

TEST(TerminalLines, SendBytesComeFromTheHexViewWithTheChosenTerminator)
{
  // The bytes come from the hex text, where 41 54 is AT. With the flag set, 0 adds a CR and 26
  // adds the byte 0x1A; without it the number has no effect.
  EXPECT_EQ(TerminalSendBytes("41 54 ", true, 0), "AT\r");
  EXPECT_EQ(TerminalSendBytes("41 54 ", true, 26), "AT\x1A");
  EXPECT_EQ(TerminalSendBytes("41 54 ", false, 26), "AT");
}

} // namespace
