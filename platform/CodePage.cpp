#include "platform/CodePage.h"

#include <QChar>
#include <QString>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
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

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Opening a descriptor looks the conversion up and loads its module, and closing the last one unloads
// it: for the few characters of a typical text that costs far more than the conversion. So descriptors
// that are done with wait in a pool for the next conversion of the same pair. A descriptor carries a
// conversion's state, so one is lent to one conversion at a time and never shared.
class DescriptorPool {
public:
  // key: the code page and the direction (Converter::Key).
  iconv_t Take(int key, int codePage, bool toWide)
  {
    {
      const std::lock_guard lock(mutex_);
      if (const auto it = idle_.find(key); it != idle_.end()) {
        const iconv_t cd = it->second;
        idle_.erase(it);
        return cd;
      }
    }
    const std::string name = IconvName(codePage);
    return toWide ? iconv_open(kWideName, name.c_str()) : iconv_open(name.c_str(), kWideName);
  }

  void Give(int key, iconv_t cd)
  {
    if (cd == kNoDescriptor) return;
    const std::lock_guard lock(mutex_);
    idle_.emplace(key, cd);
  }

private:
  std::mutex mutex_;
  std::multimap<int, iconv_t> idle_;
};

// Lives as long as the process: a text may be converted from another static's destructor or from a
// worker still running at exit, after a function-local static would be gone.
DescriptorPool& Pool()
{
  static auto* const pool = new DescriptorPool;
  return *pool;
}

// A conversion between the code page and wide text on a descriptor of its own, from its initial state.
class Converter {
public:
  Converter(int codePage, bool toWide)
      : key_(Key(codePage, toWide)), cd_(Pool().Take(key_, codePage, toWide))
  {
    if (ok()) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  ~Converter() { Pool().Give(key_, cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != kNoDescriptor; }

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
  static int Key(int codePage, bool toWide) { return (codePage == 0 ? kMachineAnsiCodePage : codePage) * 2 + int(toWide); }

  int key_;
  iconv_t cd_;
};

// The code pages whose codes below 128 are ASCII both ways: a text of those codes alone is the same
// text in either form, and the texts of the interface and the devices mostly are. Such a text skips
// the converter once the code page has shown it is available. The index of its bit; -1 for others.
int AsciiSlot(int codePage)
{
  if (codePage == 0) codePage = kMachineAnsiCodePage;
  if (codePage >= 1250 && codePage <= 1258) return codePage - 1250;
  if (codePage >= 28591 && codePage <= 28599) return 9 + codePage - 28591;
  switch (codePage) {
  case 28603: return 18;
  case 28605: return 19;
  case 65001: return 20;
  case 20127: return 21;
  default: return -1;
  }
}

std::atomic<std::uint32_t> g_asciiReady{0};

bool AsciiReady(int slot) { return slot >= 0 && (g_asciiReady.load(std::memory_order_relaxed) >> slot & 1u); }

void NoteAvailable(int slot)
{
  if (slot >= 0) g_asciiReady.fetch_or(1u << slot, std::memory_order_relaxed);
}

template <typename Unit> bool AllAscii(std::basic_string_view<Unit> text)
{
  return std::all_of(text.begin(), text.end(), [](Unit u) { return std::make_unsigned_t<Unit>(u) < 0x80; });
}

void RequireAvailable(const Converter& c, int codePage)
{
  if (!c.ok()) throw std::invalid_argument("code page " + std::to_string(codePage) + " is not available");
}

} // namespace

bool IsCodePageAvailable(int codePage)
{
  const int slot = AsciiSlot(codePage);
  if (AsciiReady(slot)) return true;
  const bool ok = Converter(codePage, true).ok();
  if (ok) NoteAvailable(slot);
  return ok;
}

std::u16string CodePageToWide(std::string_view text, int codePage)
{
  const int slot = AsciiSlot(codePage);
  if (AsciiReady(slot) && AllAscii(text)) return std::u16string(text.begin(), text.end());
  Converter c(codePage, true);
  RequireAvailable(c, codePage);
  NoteAvailable(slot);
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
  bool lost = false;
  return WideToCodePage(text, codePage, lost);
}

std::string WideToCodePage(std::u16string_view text, int codePage, bool& lost)
{
  lost = false;
  const int slot = AsciiSlot(codePage);
  if (AsciiReady(slot) && AllAscii(text)) return std::string(text.begin(), text.end());
  Converter c(codePage, false);
  RequireAvailable(c, codePage);
  NoteAvailable(slot);
  std::string out;
  c.Run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), out,
        [&lost](char*& src, std::size_t& left, std::string& o) {
          lost = true;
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

namespace {
// Only a text with a combining mark or a Hangul jamo can change; the rest costs one scan.
bool MayCompose(std::u16string_view text)
{
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x0300; });
}
} // namespace

std::u16string ComposedText(std::u16string_view text)
{
  if (!MayCompose(text)) return std::u16string(text);
  return QString::fromUtf16(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C).toStdU16String();
}

std::u16string_view ComposedView(std::u16string_view text, std::u16string& store)
{
  if (!MayCompose(text)) return text;
  store = ComposedText(text);
  return store;
}

std::u16string PlainForm(char16_t ch)
{
  // Letters and signs Unicode gives no mark-free form of, where plain text has a usual one.
  switch (ch) {
  case u'ß': return u"ss";
  case u'€': return u"EUR";
  case u'Æ': return u"AE";
  case u'æ': return u"ae";
  case u'Œ': return u"OE";
  case u'œ': return u"oe";
  case u'ø': return u"o";
  case u'Ø': return u"O";
  case u'ı': return u"i";
  case u'Ł': return u"L";
  case u'ł': return u"l";
  case u'Đ': return u"D";
  case u'đ': return u"d";
  case u'µ': return u"u";
  default: break;
  }
  QChar c(ch);
  while (c.decompositionTag() == QChar::Canonical) {
    const QString d = c.decomposition();
    if (d.isEmpty() || d[0] == c) break;
    c = d[0];
  }
  if (c.unicode() == ch || !c.isLetter()) return {};
  return std::u16string(1, c.unicode());
}

std::string WideToCodePageFolded(std::u16string_view given, int codePage, std::u16string& folded, bool& lost)
{
  std::u16string composed;
  const std::u16string_view text = ComposedView(given, composed);
  std::string whole = WideToCodePage(text, codePage, lost);
  if (!lost) return whole;
  lost = false;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
    const std::u16string_view one = text.substr(i, pair ? 2 : 1);
    if (pair) ++i;
    bool missing = false;
    std::string bytes = WideToCodePage(one, codePage, missing);
    if (missing && one.size() == 1) {
      if (const std::u16string plain = PlainForm(one[0]); !plain.empty()) {
        bool none = false;
        std::string letters = WideToCodePage(plain, codePage, none);
        if (!none) {
          if (folded.find(one[0]) == std::u16string::npos) folded += one[0];
          bytes = std::move(letters);
          missing = false;
        }
      }
    }
    lost |= missing;
    out += bytes;
  }
  return out;
}

const std::array<char, 256>& UpperCaseTable(int codePage)
{
  // Kept for the process, as the descriptor pool is.
  static auto* const lock = new std::mutex;
  static auto* const cache = new std::map<int, std::array<char, 256>>;
  std::lock_guard guard(*lock);
  auto& tables = *cache;
  auto it = tables.find(codePage);
  if (it != tables.end()) return it->second;
  std::array<char, 256> table{};
  const bool available = IsCodePageAvailable(codePage);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[size_t(b)] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (b < 0x80 || !available) continue;
    const std::u16string wide = CodePageToWide(std::string(1, c), codePage);
    if (wide.size() != 1) continue;
    const char16_t upper = QChar(wide[0]).toUpper().unicode();
    if (upper == wide[0]) continue;
    const std::string back = WideToCodePage(std::u16string(1, upper), codePage);
    if (back.size() == 1 && back[0] != '?') table[size_t(b)] = back[0];
  }
  return tables.emplace(codePage, table).first->second;
}
