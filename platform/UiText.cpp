/*
 * Carries texts between UTF-16 and the 8-bit interface code page, a single process-wide atomic
 * value read anew at each conversion. WideToUi writes the escapes and UiToWide undoes them; the
 * UTF-8, device and console functions go through this pair. Bytes above ASCII mean the same only
 * under the page they were written in, so SetUiCodePage belongs before such texts are made.
 */
#include "platform/UiText.h"

#include "platform/CodePage.h"
#include "platform/QuotedCharacters.h"

#include <QString>
#include <atomic>
#include <stdexcept>

namespace platform {
namespace {

std::atomic<int> g_uiCodePage{1250}; // the programs are designed in Czech

} // namespace

int UiCodePage() { return g_uiCodePage.load(); }

void SetUiCodePage(int codePage)
{
  // Checked before the store, so a refused page leaves the former one in force.
  if (!IsCodePageAvailable(codePage)) throw std::invalid_argument("code page not available: " + std::to_string(codePage));
  g_uiCodePage.store(codePage);
}

namespace {

// The escape: SUB (a control character no text of the interface holds) and the UTF-16 unit in four
// hexadecimal digits.
constexpr char16_t kEscape = 0x1A;

int HexValue(char16_t c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendEscape(std::string& out, char16_t unit)
{
  static const char digits[] = "0123456789ABCDEF";
  out += char(kEscape);
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 15];
}

} // namespace

std::string WideToUi(std::u16string_view given)
{
  // Composed first: "a" + U+0301 is the "á" the code page holds, not an escaped mark.
  std::u16string composed;
  const std::u16string_view text = ComposedView(given, composed);
  bool lost = false;
  std::string whole = WideToCodePage(text, UiCodePage(), lost);
  // A SUB already in the text forces the unit-by-unit path even when nothing was lost, since
  // UiToWide would take it and four hexadecimal digits after it for an escape.
  if (!lost && text.find(kEscape) == std::u16string_view::npos) return whole;
  std::string out;
  for (char16_t unit : text) {
    // SUB counts as missing from the start and so becomes SUB "001A"; under 1252 "ř" (U+0159)
    // becomes SUB "0159".
    bool missing = unit == kEscape;
    std::string bytes = missing ? std::string() : WideToCodePage(std::u16string_view(&unit, 1), UiCodePage(), missing);
    if (!missing) out += bytes;
    else AppendEscape(out, unit);
  }
  return out;
}

std::u16string UiToWide(std::string_view text)
{
  std::u16string wide = CodePageToWide(text, UiCodePage());
  if (wide.find(kEscape) == std::u16string::npos) return wide;
  std::u16string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    // Four units must follow the SUB. The digits "0159" take value through 0, 1, 0x15 and 0x159; a
    // non-hexadecimal one makes it -1 and ends the loop.
    int value = wide[i] == kEscape && i + 4 < wide.size() ? 0 : -1;
    for (size_t k = 1; value >= 0 && k <= 4; ++k) {
      const int digit = HexValue(wide[i + k]);
      value = digit < 0 ? -1 : value * 16 + digit;
    }
    // A broken escape loses nothing: its SUB is kept and the units after it are read in their own
    // turn.
    if (value < 0) {
      out += wide[i];
      continue;
    }
    out += char16_t(value);
    i += 4;
  }
  return out;
}

QString UiToQString(std::string_view text) { return QString::fromStdU16String(UiToWide(text)); }

std::string UiToConsole(std::string_view text)
{
  // Controls are coded after the escapes are undone, because an escape can itself yield a control
  // character.
  const QByteArray bytes = ControlsAsCodes(UiToQString(text), true).toLocal8Bit();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

namespace {
std::u16string_view Units(const QString& text)
{
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
}
} // namespace

std::string QStringToUiLossy(const QString& text)
{
  std::u16string composed;
  return WideToCodePage(ComposedView(Units(text), composed), UiCodePage());
}

std::string QStringToUi(const QString& text) { return WideToUi(Units(text)); }

std::string QStringToUiAnyPage(const QString& text)
{
  std::string out;
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit < 0x80 && unit != kEscape) out += char(unit);
    else AppendEscape(out, unit);
  }
  return out;
}

std::string Utf8ToUi(std::string_view utf8) { return WideToUi(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String()); }

std::string DeviceToUi(std::string_view bytes) { return WideToUi(CodePageToWide(bytes, kDeviceCodePage)); }

std::string UiToDevice(std::string_view text, std::u16string& folded, bool& lost)
{
  return WideToCodePageFolded(UiToWide(text), kDeviceCodePage, folded, lost);
}

} // namespace platform
