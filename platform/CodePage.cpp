#include "platform/CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

const char* const kWideName = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::string IconvName(int codePage)
{
  if (codePage == 0) codePage = kMachineAnsiCodePage;
  switch (codePage) {
  case 65001: return "UTF-8";
  case 20127: return "US-ASCII";
  case 20866: return "KOI8-R";
  case 21866: return "KOI8-U";
  case 10000: return "MACINTOSH";
  case 10007: return "MAC-CYRILLIC";
  case 10029: return "MAC-CENTRALEUROPE";
  case 10079: return "MAC-IS";
  case 28603: return "ISO-8859-13";
  case 28605: return "ISO-8859-15";
  default: break;
  }
  if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// One conversion descriptor, closed when done. iconv descriptors are not shared between threads.
class Converter {
public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter()
  {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in into out; for input it cannot convert, skip(in, inLeft, out) decides what to emit and how
  // much to drop.
  template <typename Out, typename Skip>
  void Run(const char* in, std::size_t inLeft, Out& out, Skip skip)
  {
    using Unit = typename Out::value_type;
    out.resize(inLeft + 8);
    std::size_t used = 0;
    auto* src = const_cast<char*>(in);
    while (inLeft > 0) {
      auto* dst = reinterpret_cast<char*>(out.data() + used);
      std::size_t dstLeft = (out.size() - used) * sizeof(Unit);
      const std::size_t rc = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
      used = out.size() - dstLeft / sizeof(Unit);
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      out.resize(used);
      skip(src, inLeft, out);
      used = out.size();
      out.resize(used + inLeft + 8);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
  }

private:
  iconv_t cd_;
};

void RequireAvailable(const Converter& c, int codePage)
{
  if (!c.ok()) throw std::invalid_argument("code page " + std::to_string(codePage) + " is not available");
}

} // namespace

bool IsCodePageAvailable(int codePage)
{
  return Converter(kWideName, IconvName(codePage).c_str()).ok();
}

std::u16string CodePageToWide(std::string_view text, int codePage)
{
  Converter c(kWideName, IconvName(codePage).c_str());
  RequireAvailable(c, codePage);
  std::u16string out;
  c.Run(text.data(), text.size(), out, [](char*& src, std::size_t& left, std::u16string& o) {
    o.push_back(static_cast<unsigned char>(*src));
    ++src;
    --left;
  });
  return out;
}

std::string WideToCodePage(std::u16string_view text, int codePage)
{
  Converter c(IconvName(codePage).c_str(), kWideName);
  RequireAvailable(c, codePage);
  std::string out;
  c.Run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), out,
        [](char*& src, std::size_t& left, std::string& o) {
          o.push_back('?');
          // A surrogate pair is one character and gets one "?".
          std::size_t drop = sizeof(char16_t);
          char16_t unit;
          std::memcpy(&unit, src, sizeof unit);
          if (unit >= 0xD800 && unit < 0xDC00 && left >= 2 * sizeof(char16_t)) {
            char16_t next;
            std::memcpy(&next, src + sizeof unit, sizeof next);
            if (next >= 0xDC00 && next < 0xE000) drop *= 2;
          }
          src += drop;
          left -= drop;
        });
  return out;
}
