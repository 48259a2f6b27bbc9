/*
 * Parses an INI text into sections and keys once and answers lookups from memory afterwards. Load
 * reads the bytes and hands them to FromBytes, which drops a byte-order mark, settles the encoding
 * and lets Parse fill sections_. Names are case-folded both when stored and when looked up, so a
 * plain comparison finds them, while values keep their case. The state tells a missing file from
 * one that could not be read.
 */
#include "foundation/ZelIniFile.h"

#include "foundation/Utf8Text.h"
#include "platform/CodePage.h"
#include "platform/FilePath.h"

#include <QFile>
#include <QString>

namespace {

constexpr std::string_view kIniBlanks = " \t\r\n\v\f";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view TrimIniBlanks(std::string_view s)
{
  const size_t first = s.find_first_not_of(kIniBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kIniBlanks);
  return s.substr(first, last - first + 1);
}

// Names compare as Windows compares them, without regard to case, beyond ASCII too.
std::string FoldedIniName(std::string_view nameUtf8)
{
  return QString::fromUtf8(nameUtf8.data(), qsizetype(nameUtf8.size())).toCaseFolded().toStdString();
}

} // namespace

bool IsWellFormedUtf8(std::string_view s)
{
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 1;
    else if (b == 0xE0) n = 2, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) n = 2;
    else if (b == 0xED) n = 2, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) n = 2;
    else if (b == 0xF0) n = 3, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 3;
    else if (b == 0xF4) n = 3, hi = 0x8F;
    else return false;
    // The sequence needs n + 1 bytes. With only E2 82 left, n is 2 and 2 <= 2 holds, so a
    // character cut off by the end is refused and the loop below stays inside the text.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      // Only the first continuation byte has a narrowed range: E0 80 80 fails because 80 is below
      // A0 (overlong), and ED A0 80 fails because A0 is above 9F (surrogate).
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

std::string Utf8OrWindows1250(std::string_view bytes)
{
  if (IsWellFormedUtf8(bytes)) return std::string(bytes);
  return WideToUtf8(CodePageToWide(bytes, 1250));
}

std::string Utf8Prefix(std::string_view text, size_t Count)
{
  size_t i = 0;
  for (size_t chars = 0; i < text.size() && chars < Count; ++chars) {
    // Steps over the lead byte and then its continuation bytes (10xxxxxx), so the cut falls
    // between characters.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

VZelIniFile VZelIniFile::FromBytes(std::string_view bytes)
{
  VZelIniFile file;
  file.state_ = TState::Read;
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
  file.windows1250_ = !IsWellFormedUtf8(bytes);
  file.Parse(file.windows1250_ ? Utf8OrWindows1250(bytes) : std::string(bytes));
  return file;
}

VZelIniFile VZelIniFile::Load(const std::string& path)
{
  QFile f(platform::PathToQString(path));
  if (!f.exists()) return {};
  VZelIniFile file;
  // Set before opening, so both error returns below report Unreadable; on success the object
  // FromBytes makes is returned instead.
  file.state_ = TState::Unreadable;
  if (!f.open(QIODevice::ReadOnly)) {
    file.problem_ = f.errorString().toStdString();
    return file;
  }
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    file.problem_ = f.errorString().toStdString();
    return file;
  }
  return FromBytes(std::string_view(data.constData(), size_t(data.size())));
}

void VZelIniFile::Parse(std::string_view text)
{
  Section* current = nullptr;
  size_t start = 0;
  // The bound lets a last pass run with start equal to the size; end + 1 then exceeds it and ends
  // the loop. A CR LF pair yields an empty line between its two characters, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimIniBlanks(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A broken header still ends the section before it, so its keys land nowhere.
      current = nullptr;
      if (close == std::string_view::npos) continue;
      const std::string name = FoldedIniName(TrimIniBlanks(line.substr(1, close - 1)));
      bool repeated = false;
      for (const Section& s : sections_) repeated = repeated || s.name == name;
      // A repeated section is never searched: its keys are dropped.
      current = repeated ? nullptr : &sections_.emplace_back(Section{name, {}});
      continue;
    }
    const size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    std::string key = FoldedIniName(TrimIniBlanks(line.substr(0, eq)));
    bool known = false;
    for (const Key& k : current->keys) known = known || k.name == key;
    if (!known) current->keys.push_back(Key{std::move(key), std::string(TrimIniBlanks(line.substr(eq + 1)))});
  }
}

std::optional<std::string> VZelIniFile::Value(std::string_view section, std::string_view key) const
{
  const std::string s = FoldedIniName(section), k = FoldedIniName(key);
  for (const Section& sec : sections_) {
    if (sec.name != s) continue;
    for (const Key& entry : sec.keys)
      if (entry.name == k) return entry.value;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string VZelIniFile::GetString(std::string_view section, std::string_view key, std::string_view Default,
                                   int Size) const
{
  // Zero must leave here, because Size - 1 would turn into a huge size_t and nothing would be cut.
  // A Size of 1 has room for the ending zero alone and gives an empty text.
  if (Size <= 0) return {};
  const std::optional<std::string> value = Value(section, key);
  return Utf8Prefix(value ? std::string_view(*value) : Default, size_t(Size - 1));
}
