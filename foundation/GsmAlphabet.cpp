/*
 * Maps characters between the GSM 7-bit alphabet, Unicode, code page 1250 and ASCII by table
 * lookup. GsmToWideChar and WideCharToGsm use the basic table and then the extension table;
 * AnsiCharToGsm uses a table built once from the folds and the basic table. WideCharToCp1250 takes
 * GSM codes and Unicode in one number range, split at 128. Gaps in the tables hold a marker that
 * must be kept out of the reverse searches, which would otherwise find it.
 */
#include "foundation/GsmAlphabet.h"

#include <array>
#include <string_view>

namespace {

// 0xFFFF is a Unicode noncharacter, so it cannot be confused with a real table entry.
constexpr char16_t kNone = 0xFFFF;

// 3GPP TS 23.038 default alphabet, basic table.
constexpr char16_t kGsmBasic[128] = {
    u'@', u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç', u'\n', u'Ø', u'ø', u'\r', u'Å', u'å',
    u'Δ', u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ', u'Σ', u'Θ', u'Ξ', kNone, u'Æ', u'æ', u'ß', u'É',
    u' ', u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'¡', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'Ä', u'Ö', u'Ñ', u'Ü', u'§',
    u'¿', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'ä', u'ö', u'ñ', u'ü', u'à',
};

// code is the second code, the one that follows the escape 0x1B.
struct Extension {
  uint8_t code;
  char16_t ch;
};

// Extension table; its form feed (0x0A) reads as a line feed here and is never produced.
constexpr Extension kGsmExtension[] = {
    {0x0A, u'\n'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['},  {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'€'},
};

// Code page 1250, bytes 0x80-0xFF; kNone where the code page has no character.
constexpr char16_t kCp1250High[128] = {
    u'€', kNone, u'‚', kNone, u'„', u'…', u'†', u'‡', kNone, u'‰', u'Š', u'‹', u'Ś', u'Ť', u'Ž', u'Ź',
    kNone, u'‘', u'’', u'“', u'”', u'•', u'–', u'—', kNone, u'™', u'š', u'›', u'ś', u'ť', u'ž', u'ź',
    u'\u00A0', u'ˇ', u'˘', u'Ł', u'¤', u'Ą', u'¦', u'§', u'¨', u'©', u'Ş', u'«', u'¬', u'\u00AD', u'®', u'Ż',
    u'°', u'±', u'˛', u'ł', u'´', u'µ', u'¶', u'·', u'¸', u'ą', u'ş', u'»', u'Ľ', u'˝', u'ľ', u'ż',
    u'Ŕ', u'Á', u'Â', u'Ă', u'Ä', u'Ĺ', u'Ć', u'Ç', u'Č', u'É', u'Ę', u'Ë', u'Ě', u'Í', u'Î', u'Ď',
    u'Đ', u'Ń', u'Ň', u'Ó', u'Ô', u'Ő', u'Ö', u'×', u'Ř', u'Ů', u'Ú', u'Ű', u'Ü', u'Ý', u'Ţ', u'ß',
    u'ŕ', u'á', u'â', u'ă', u'ä', u'ĺ', u'ć', u'ç', u'č', u'é', u'ę', u'ë', u'ě', u'í', u'î', u'ď',
    u'đ', u'ń', u'ň', u'ó', u'ô', u'ő', u'ö', u'÷', u'ř', u'ů', u'ú', u'ű', u'ü', u'ý', u'ţ', u'˙',
};

char16_t Cp1250ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp1250High[b - 0x80]; }

// The caller must keep kNone out: it would match the first gap and give the byte 0x81.
int Cp1250FromUnicode(char16_t ch)
{
  if (ch < 0x80) return ch;
  for (int i = 0; i < 128; ++i) {
    if (kCp1250High[i] == ch) return 0x80 + i;
  }
  return -1;
}

// kNone would match position 27 here, which is the escape code 0x1B.
int GsmBasicCode(char16_t ch)
{
  for (int i = 0; i < 128; ++i) {
    if (kGsmBasic[i] == ch) return i;
  }
  return -1;
}

// Code page 1250 characters that GSM lacks, each with the basic code that stands in for it.
struct Fold {
  // ASCII literals can stand for GSM codes in the table below because both alphabets have those
  // characters at the same positions. Codes where they differ are written as numbers.
  uint8_t gsm;
  std::u16string_view from;
};

constexpr Fold kAnsiFolds[] = {
    {' ', u"\u00A0"},   {'"', u"„“”™"},      {'%', u"‰"},     {'\'', u"‘’´˙"}, {'*', u"•¤"},
    {'+', u"†‡"},       {',', u"‚¸"},        {'-', u"–—¬\u00AD÷"}, {'.', u"·"}, {'/', u"¦"},
    {'<', u"‹«"},       {'>', u"›»"},        {'A', u"ĄÁÂĂÄ"}, {'C', u"©ĆÇČ"},  {'D', u"ĎĐ"},
    {'E', u"€ĘËĚ"},     {'I', u"ÍÎ"},        {'L', u"ĽĹ"},    {'N', u"ŃŇ"},    {'O', u"ÓÔŐÖ"},
    {'R', u"®ŔŘ"},      {'S', u"ŠŚ§Ş"},      {'T', u"ŤŢ"},    {'U', u"ŮÚŰÜ"},  {'Y', u"Ý"},
    {'Z', u"ŽŹŻ"},      {'a', u"ąáâăä"},     {'c', u"ćçč"},   {'d', u"ďđ"},    {'e', u"ęëě"},
    {'i', u"î"},        {'l', u"łľĺ"},       {'n', u"ńň"},    {'o', u"óôőö"},  {'r', u"ŕř"},
    {'s', u"šśş"},      {'t', u"ťţ"},        {'u', u"µúűü"},  {'x', u"×"},     {'y', u"ý"},
    {'z', u"źż"},       {0x01, u"Ł"},        {0x5F, u"…"},    {0x60, u"`ˇ˘¨˝"}, {0x0B, u"í"},
    {0x1E, u"ž"},       {0x06, u"ů"},
};

std::array<int8_t, 256> BuildAnsiToGsm()
{
  // int8_t is enough: basic codes end at 127, and -1 marks a character without one.
  std::array<int8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char16_t ch = Cp1250ToUnicode(static_cast<uint8_t>(b));
    int gsm = -1;
    for (const auto& fold : kAnsiFolds) {
      // A fold takes precedence over the basic table, so "Ö" becomes "O". Were a character listed
      // twice, the later entry would win.
      if (fold.from.find(ch) != std::u16string_view::npos) gsm = fold.gsm;
    }
    const bool control = ch < 0x20 && ch != u'\n' && ch != u'\r';
    // Code 0 is the valid result for "@", so only a negative value means not found. Extension
    // characters such as "[" stay at -1, since the result has room for a single code only.
    if (gsm < 0 && ch != kNone && !control) gsm = GsmBasicCode(ch);
    table[b] = static_cast<int8_t>(gsm);
  }
  return table;
}

// Unicode code points (from 128) that WideCharToCp1250 passes on.
constexpr std::u16string_view kCp1250Kept =
    u"°ÁÂÄÉÍÎÓÚÝßáâäçéëíîóôö÷úüýăąČčĎďĐđĘęĚěĺŃńŇňŕŘřŠšţŤťŮůűŽž˙";

// WideCharToAscii for U+0080-U+01FF: the base letter of a canonical decomposition and a few look-alikes.
constexpr std::string_view kAsciiFold =
    "????????????????????????????????????????????????????????????????" // U+0080
    "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y" // U+00C0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL" // U+0100
    "lLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz?" // U+0140
    "bBbbbb?CcDDdd???EFfG??IIKkl??Nn?Oo??Pp?????tTtTUu??YyZz?????55??" // U+0180
    "|?\?!?????????AaIiOoUuUuUuUuUu?AaAa??GgGgKkOoOo??j?????????Aa??Oo"; // U+01C0

// One entry for each code from U+0080 to U+01FF. WideCharToAscii indexes the string after a range
// test alone, so a lost character would shift letters or read past the end.
static_assert(kAsciiFold.size() == 0x180);

} // namespace

int GsmToWideChar(int code)
{
  // The escape code 0x1B alone ends here with -1, because its table entry is kNone.
  if (code >= 0 && code < 128) return kGsmBasic[code] == kNone ? -1 : kGsmBasic[code];
  // The low byte is the escape and the high byte the second code: 0x651B looks up 0x65 and gives
  // the euro sign.
  if ((code & 0xFF) == 0x1B && code >= 0 && code <= 0xFFFF) {
    for (const auto& e : kGsmExtension) {
      if (e.code == (code >> 8)) return e.ch;
    }
  }
  return -1;
}

uint32_t WideCharToGsm(int code)
{
  constexpr uint32_t kUnknown = 0xFFFFFFBF;
  if (code < 0 || code > 0xFFFF) return kUnknown;
  const auto ch = static_cast<char16_t>(code);
  // 0xFFFF as input equals the gap marker and would otherwise come back as the escape code.
  if (ch == kNone) return kUnknown;
  // The basic table goes first, so a character takes two codes only when it has to. A line feed is
  // found here, which leaves the extension entry 0x0A for reading only.
  const int basic = GsmBasicCode(ch);
  if (basic >= 0) return 0xFFFFFF00u | static_cast<uint32_t>(basic);
  for (const auto& e : kGsmExtension) {
    // "[" has the second code 0x3C and gives 0xFFFF3C1B.
    if (e.ch == ch && e.code != 0x0A) return 0xFFFF001Bu | (static_cast<uint32_t>(e.code) << 8);
  }
  return kUnknown;
}

int AnsiCharToGsm(char ch)
{
  // Built at the first call and kept for the rest of the run.
  static const std::array<int8_t, 256> table = BuildAnsiToGsm();
  // char may be signed; without the cast, bytes from 0x80 could give a negative index.
  return table[static_cast<uint8_t>(ch)];
}

char WideCharToCp1250(int code)
{
  if (code < 0) return '?';
  char16_t ch;
  if (code < 128) {
    // Where code page 1250 has no fitting letter, a similar-looking one keeps the text readable.
    switch (code) {
    case 0x24: case 0x5B: case 0x5C: case 0x5E: case 0x5F: case 0x7B: case 0x7C: case 0x7E: return '?';
    // These codes mirror the folds of AnsiCharToGsm, so "ž", "Ł", "ů", "í" and the grave accent
    // survive the way to GSM and back. A change to one side needs the same change on the other.
    case 0x1E: ch = u'ž'; break;
    case 0x01: ch = u'Ł'; break;
    case 0x06: ch = u'ů'; break;
    case 0x0B: ch = u'í'; break;
    case 0x60: ch = u'`'; break;
    default: ch = kGsmBasic[code];
    }
  } else if (code == 0xF1) {
    // Code page 1250 has no "ñ", so the Unicode letter is replaced by the closest one it has.
    ch = u'ń';
  } else if (code <= 0xFFFF && kCp1250Kept.find(static_cast<char16_t>(code)) != std::u16string_view::npos) {
    ch = static_cast<char16_t>(code);
  } else {
    return '?';
  }
  // Code 0x1B brings kNone here. Letters the code page lacks, such as the Greek capitals of the
  // basic table, end as "?" through the failed search.
  const int b = ch == kNone ? -1 : Cp1250FromUnicode(ch);
  return b < 0 ? '?' : static_cast<char>(b);
}

char WideCharToAscii(int code)
{
  // Codes below 0x80 give "?" too, plain letters included. For 0xE9 the index is 0x69, which holds
  // "e".
  if (code < 0x80 || code > 0x1FF) return '?';
  return kAsciiFold[code - 0x80];
}
