// Every key an engine or the controller reports reaches the user as words in each built-in
// language: the walk reads the calls that carry a key into the error paths, and the functions that
// answer with one, and looks each key up where the lookup on that path looks (the controller's
// "Texts", an engine's own section).
#include "foundation/LanguageLines.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A call that carries a key: the function's name, which argument, and whether the key is looked
// up in the engine's own section (else in "Texts", where the controller looks).
struct KeyArgument {
  const char* function;
  size_t index;
  bool engineSection;
};

const KeyArgument kKeyArguments[] = {
    {"RecordError", 1, false},      {"ReportError", 0, false},       {"DoError", 1, false},
    {"ReplyOverdue", 2, false},     {"StepAskedProtocol", 4, false}, {"ShowMessage", 0, false},
    {"ResultMessage", 1, false},    {"SetError", 0, true},           {"ConnectReplyMissing", 1, true},
    {"TranslateA", 0, true},        {"Tr", 0, true},
};

// The top-level arguments of the call whose "(" is at open.
std::vector<std::string> Arguments(const std::string& text, size_t open)
{
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      args.back() += text.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if ((c == ')' || c == '}' || c == ']') && depth-- == 0) break;
    if (c == ',' && depth == 0) args.emplace_back();
    else args.back() += c;
  }
  return args;
}

std::string Trimmed(const std::string& s)
{
  const size_t a = s.find_first_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

struct ReportedKey {
  std::string key;
  std::string section;
  std::string where;
};

// The engine's own section, by its source file.
std::string EngineSection(const fs::path& file)
{
  const std::string name = file.filename().string();
  for (const char* engine : {"Kx6v2", "Kx6v3", "Kx7v4"})
    if (name.rfind(engine, 0) == 0) return std::string("KXProtocol.") + char(std::toupper(engine[0])) + "X" + (engine + 2);
  return "KXProtocol";
}

void WalkFile(const fs::path& file, std::vector<ReportedKey>& out)
{
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // Keys kept in named constants, and a key variable given a literal.
  std::map<std::string, std::string> constants;
  static const std::regex constant(R"re(\b(k\w+Key)\s*=\s*"([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), constant); it != std::sregex_iterator(); ++it)
    constants[(*it)[1]] = (*it)[2];
  // An engine's key variable given a literal (the port's keys) goes to the error path whole.
  static const std::regex assigned(R"re((^|[^.\w>])key\s*=\s*"([^"]*)")re");
  if (file.parent_path().filename() == "protocol")
    for (auto it = std::sregex_iterator(text.begin(), text.end(), assigned); it != std::sregex_iterator(); ++it)
      out.push_back({(*it)[2], "Texts", file.filename().string() + ": key = "});
  for (const KeyArgument& k : kKeyArguments) {
    if (text.find(std::string(k.function) + "(") == std::string::npos) continue;
    const std::regex call(std::string(R"((^|[^\w:]))") + k.function + R"(\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      const size_t open = size_t(it->position(0) + it->length(0) - 1);
      const std::vector<std::string> args = Arguments(text, open);
      if (args.size() <= k.index) continue;
      const std::string arg = Trimmed(args[k.index]);
      std::string key;
      if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') key = arg.substr(1, arg.size() - 2);
      else if (constants.count(arg)) key = constants[arg];
      else continue;  // a parameter or a ready text: its literal is walked where it is given
      const std::string line = std::to_string(std::count(text.begin(), text.begin() + long(open), '\n') + 1);
      out.push_back({key, k.engineSection ? EngineSection(file) : "Texts", file.filename().string() + ":" + line});
    }
  }
}

// Functions whose answer is a key the controller looks up in "Texts" (the modem's readiness: why no
// call goes out; why a port did not open), wherever they are defined, a window's adapter or an
// interface's default included.
const char* const kKeyFunctions[] = {"ModemNotDiallingReason", "NotReadyReason", "OpenFailureKey"};

// The position just past the block that opens at text[open] ("{"), strings and characters skipped.
size_t BlockEnd(const std::string& text, size_t open)
{
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i + 1;
  }
  return text.size();
}

// The literals that the bodies of kKeyFunctions return.
void WalkKeyFunctions(const fs::path& file, std::vector<ReportedKey>& out)
{
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  static const std::regex returned(R"re(\breturn\s+"([^"]*)"\s*;)re");
  static const std::regex qualifiers(R"re(^(\s|const\b|override\b|noexcept\b|final\b)*\{)re");
  for (const char* function : kKeyFunctions) {
    const std::regex definition(std::string(R"((^|[^\w>.]))") + function + R"(\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
      size_t close = size_t(it->position(0) + it->length(0));
      for (int depth = 1; close < text.size() && depth > 0; ++close)
        depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
      std::smatch head;
      const std::string rest = text.substr(close, 80);
      if (!std::regex_search(rest, head, qualifiers)) continue;  // a declaration or a call
      const size_t open = close + size_t(head.length(0)) - 1;
      const std::string body = text.substr(open, BlockEnd(text, open) - open);
      for (auto r = std::sregex_iterator(body.begin(), body.end(), returned); r != std::sregex_iterator(); ++r)
        out.push_back({(*r)[1], "Texts", file.filename().string() + ": " + function});
    }
  }
}

std::vector<ReportedKey> ReportedKeys()
{
  std::vector<ReportedKey> keys;
  const fs::path root(KX_SOURCE_ROOT);
  for (const char* folder : {"protocol", "controller", "devices"})
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() == ".cpp" && path.parent_path().filename() != "ui") WalkFile(path, keys);
      if (path.extension() == ".cpp" || path.extension() == ".h") WalkKeyFunctions(path, keys);
    }
  return keys;
}

TEST(ErrorKeys, EveryReportedKeyHasWordsInEachLanguage)
{
  const std::vector<ReportedKey> keys = ReportedKeys();
  // The walk finds what it is meant to find.
  std::set<std::string> found;
  for (const ReportedKey& k : keys) found.insert(k.section + "/" + k.key);
  for (const char* known : {"Texts/KXuni_DeviceDead", "Texts/EepWriteFail", "Texts/CommPortCannotOpenErr5",
                            "Texts/KX7v4_NoWriteBuffer", "Texts/KXuni_ProtNot4_5", "KXProtocol.KX6v2/KX6v2_StrayAnswer",
                            "KXProtocol.KX6v2/KX6v2_NoVersion", "Texts/ModemCallInStays", "Texts/ModemGarbled",
                            "Texts/ModemNoSim", "Texts/ModemSimPuk", "Texts/ModemNoNetwork", "Texts/ModemNotReady"})
    EXPECT_TRUE(found.count(known)) << known;
  EXPECT_GT(keys.size(), 40u);
  static const std::regex keyShape(R"([A-Za-z][A-Za-z0-9_]*)");
  for (const char* name : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    const VZelLanguageLines lines(std::string_view(bytes.constData(), size_t(bytes.size())));
    for (const ReportedKey& k : keys) {
      // A text in place of a key reaches every language as it stands.
      EXPECT_TRUE(std::regex_match(k.key, keyShape)) << k.where << ": \"" << k.key << "\" is no key";
      VZelLanguageLines::Match m;
      EXPECT_TRUE(lines.FindSectionValue(k.section, k.key, m) && m.value.size() > 2)
          << name << " has no words for " << k.section << "/" << k.key << " (" << k.where << ")";
    }
  }
}

} // namespace
