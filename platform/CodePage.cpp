#include "platform/CodePage.h"

#include <QString>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace platform {
namespace {

std::atomic<int> g_machineCodePage{0};
std::atomic<int> g_uiCodePage{1250};

int CodePageOfUserLocale()
{
  // Central European languages of the Windows 1250 code page; everything else reads as 1252.
  static const char* const k1250[] = {"cs", "sk", "pl", "hu", "sl", "hr", "bs", "ro", "sq"};
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    for (const char* lang : k1250)
      if (std::strncmp(v, lang, 2) == 0 && (v[2] == '_' || v[2] == '\0' || v[2] == '.')) return 1250;
    return 1252;
  }
  return 1252;
}

int Resolve(int codePage) { return codePage == 0 ? MachineCodePage() : codePage; }

std::string IconvName(int codePage)
{
  switch (codePage) {
  case 65001: return "UTF-8";
  case 20127: return "ASCII";
  case 10000: return "MACINTOSH";
  case 10010: return "MAC-RO";  // glibc lacks some Mac tables; see Converter
  case 10079: return "MAC-IS";
  case 28591: return "ISO-8859-1";
  case 28592: return "ISO-8859-2";
  default: return "CP" + std::to_string(codePage);
  }
}

// One iconv descriptor for one direction; falls back to code page 1252 for tables the C library lacks.
class Converter {
public:
  Converter(const std::string& cpName, bool toCodePage)
  {
    cd_ = toCodePage ? iconv_open(cpName.c_str(), "UTF-16LE") : iconv_open("UTF-16LE", cpName.c_str());
    if (cd_ == iconv_t(-1)) cd_ = toCodePage ? iconv_open("CP1252", "UTF-16LE") : iconv_open("UTF-16LE", "CP1252");
  }
  ~Converter()
  {
    if (cd_ != iconv_t(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t Get() const { return cd_; }

private:
  iconv_t cd_;
};

} // namespace

int MachineCodePage()
{
  int cp = g_machineCodePage.load();
  if (cp == 0) {
    cp = CodePageOfUserLocale();
    g_machineCodePage.store(cp);
  }
  return cp;
}

void SetMachineCodePage(int codePage) { g_machineCodePage.store(codePage); }
int UiCodePage() { return g_uiCodePage.load(); }
void SetUiCodePage(int codePage) { g_uiCodePage.store(codePage); }

std::u16string AnsiToWide(std::string_view text, int codePage)
{
  codePage = Resolve(codePage);
  if (codePage == 65001) {
    const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return q.toStdU16String();
  }
  Converter conv(IconvName(codePage), false);
  std::u16string out;
  out.reserve(text.size());
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char16_t buf[256];
    char* outp = reinterpret_cast<char*>(buf);
    size_t outLeft = sizeof buf;
    const size_t r = iconv(conv.Get(), &in, &inLeft, &outp, &outLeft);
    out.append(buf, (sizeof buf - outLeft) / sizeof(char16_t));
    if (r == size_t(-1) && errno != E2BIG) {
      // An undefined byte: keep it as the code point of the same number.
      out.push_back(char16_t(static_cast<unsigned char>(*in)));
      ++in;
      --inLeft;
    }
  }
  return out;
}

std::string WideToAnsi(std::u16string_view text, int codePage, bool* lossless)
{
  codePage = Resolve(codePage);
  if (lossless) *lossless = true;
  if (codePage == 65001) return QString::fromStdU16String(std::u16string(text)).toStdString();
  Converter conv(IconvName(codePage), true);
  std::string out;
  out.reserve(text.size());
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(char16_t);
  while (inLeft > 0) {
    char buf[256];
    char* outp = buf;
    size_t outLeft = sizeof buf;
    const size_t r = iconv(conv.Get(), &in, &inLeft, &outp, &outLeft);
    out.append(buf, sizeof buf - outLeft);
    if (r == size_t(-1) && errno != E2BIG) {
      const char16_t c = *reinterpret_cast<const char16_t*>(in);
      size_t skip = sizeof(char16_t);
      if (c >= 0xD800 && c < 0xDC00 && inLeft >= 2 * sizeof(char16_t)) skip *= 2;
      out.push_back('?');
      in += skip;
      inLeft -= skip;
      if (lossless) *lossless = false;
    }
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view textUtf8, int codePage, bool* lossless)
{
  const QString q = QString::fromUtf8(textUtf8.data(), qsizetype(textUtf8.size()));
  return WideToAnsi(q.toStdU16String(), codePage, lossless);
}

std::string AnsiToUtf8(std::string_view text, int codePage)
{
  return QString::fromStdU16String(AnsiToWide(text, codePage)).toStdString();
}

QString UiToQString(std::string_view text) { return QString::fromStdU16String(AnsiToWide(text, UiCodePage())); }

std::string QStringToUi(const QString& text) { return WideToAnsi(text.toStdU16String(), UiCodePage()); }

} // namespace platform
