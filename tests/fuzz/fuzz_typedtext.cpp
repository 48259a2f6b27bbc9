// Texts a user types, pastes or gives on the command line, on arbitrary bytes. The first byte picks
// the reader:
//   0 the dial rule: a number it lets through holds only what a modem dials as a number (a leading
//     "+", digits, "*" and "#"); a number the device codes reads back as it was stored;
//   1 the international prefix: one it takes is "+" and a country code, and builds dialable numbers
//     from a national one (the text after the first tab);
//   2 the command line (parameters one a line): a switch gives the rest of its first parameter, and
//     "/PASSWORD=@file" gives the file's first line whole or says why not;
//   3 the terminal's secret mask: the traffic of one line type (the second byte), cut into pieces at
//     each 0xFF byte, shows every secret hidden that the assembled line hides;
//   4 a paste into the phone list: a number is stored or refused, and a copy of the pasted lines pastes
//     the same;
//   5 a paste into a user list over a small table: only users the lines name join.
#include "FuzzScaffold.h"
#include "controller/CommandLine.h"
#include "controller/DialRefusal.h"
#include "foundation/PhoneNumberArg.h"
#include "lists/PhoneListText.h"
#include "lists/VGlobalUserList.h"
#include "lists/VPhoneList.h"
#include "lists/VUserList.h"
#include "model/VSVBA_TelNum.h"
#include "platform/UiText.h"
#include "widgets/ZelTerminalLines.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a modem dials as a number: a leading "+", then digits, "*" and "#", a digit among them.
bool Dialable(const std::string& number)
{
  bool digit = false;
  for (size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (!(c == '*' || c == '#' || (c == '+' && i == 0))) return false;
  }
  return digit;
}

void DialRule(const std::string& text)
{
  for (const bool commandLine : {false, true}) {
    std::string dial;
    if (DialRefusal(text, commandLine, dial).empty()) fuzz::Check(Dialable(dial));
  }
  // A number the device codes reads back and codes again the same.
  for (const auto& [toBytes, toText] : {std::pair{&TelNumPduTextToBytes, &TelNumPduBytesToText},
                                        std::pair{&TelNumOpenTextToBytes, &TelNumOpenBytesToText}}) {
    bool error = false;
    const std::string bytes = toBytes(text, error);
    if (error) continue;
    bool again = false;
    fuzz::Check(toBytes(toText(bytes), again) == bytes && !again);
  }
}

void PrefixRule(const std::string& text)
{
  const size_t tab = text.find('\t');
  const std::string prefix = text.substr(0, tab);
  const std::string code = PrefixCountryCode(prefix);
  if (code.empty()) return;
  fuzz::Check(code.size() <= 3 && code[0] != '0' && Dialable(code));
  std::string national, dial;
  if (tab == std::string::npos || !DialRefusal(text.substr(tab + 1), false, national).empty()) return;
  if (national[0] == '+') return;
  fuzz::Check(DialRefusal("+" + code + national, false, dial).empty() && Dialable(dial));
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t p = 0;
  while (p <= text.size()) {
    const size_t end = std::min(text.find('\n', p), text.size());
    lines.push_back(text.substr(p, end - p));
    p = end + 1;
  }
  return lines;
}

std::string Upper(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

void CommandLine(const std::string& text)
{
  const std::vector<std::string> params = Lines(text);
  const TCommandLine line(params);
  // Every parameter is a switch or a file, but an empty one, which names nothing.
  size_t switches = 0, empty = 0;
  for (const std::string& param : params) {
    switches += !TCommandLine::SwitchOf(param).empty();
    empty += param.empty();
  }
  fuzz::Check(switches + empty + line.Files().size() == params.size());
  for (const std::string& prefix : TCommandLine::KnownSwitches()) {
    std::string value;
    const bool has = line.Value(prefix, value);
    bool expected = false;
    for (const std::string& param : params)
      if (Upper(param.substr(0, prefix.size())) == prefix) {
        fuzz::Check(has && value == param.substr(prefix.size()));
        expected = true;
        break;
      }
    fuzz::Check(has == expected);
  }
  // The password file: its first line (without a CR that ends it, with or without an LF after) is the
  // password, or an error says why not.
  static QTemporaryDir* dir = new QTemporaryDir;
  const QString path = dir->filePath("password");
  QFile file(path);
  fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), qint64(text.size()));
  file.close();
  const TGivenPassword given =
      GivenPassword(TCommandLine({"/PASSWORD=@" + platform::QStringToUi(path)}), nullptr);
  fuzz::Check(given.Given != !given.FileError.empty());
  if (!given.Given) return;
  std::string first = text.substr(0, text.find('\n'));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  fuzz::Check(given.Password == first);
}

void SecretMask(const std::string& text)
{
  if (text.empty()) return;
  const int type = uint8_t(text[0]) % kVZelTerminalLineTypeCount;
  std::string whole, shown;
  TerminalSecretMask mask;
  size_t start = 1;
  for (size_t i = 1; i <= text.size(); ++i) {
    if (i < text.size() && uint8_t(text[i]) != 0xFF) continue;
    const std::string piece = text.substr(start, i - start);
    whole += piece;
    const std::string out = mask.Next(piece, type);
    fuzz::Check(out.size() == piece.size());
    shown += out;
    start = i + 1;
  }
  const std::string hidden = MaskTerminalSecrets(whole);
  fuzz::Check(hidden.size() == whole.size());
  for (size_t i = 0; i < whole.size(); ++i)
    if (hidden[i] != whole[i]) fuzz::Check(shown[i] == hidden[i]);
}

void PhonePaste(const std::string& text)
{
  const std::vector<PhoneLine> lines = SplitPhoneLines(text);
  const std::vector<PhoneLine> again = SplitPhoneLines(FormatPhoneLines(lines));
  fuzz::Check(again.size() == lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    fuzz::Check(again[i].Phone == lines[i].Phone && again[i].Extra1 == lines[i].Extra1 &&
                again[i].Extra2 == lines[i].Extra2);
  fuzz::ModelRig rig(2048);
  VPhoneList& list = rig.root.Add(std::make_unique<VPhoneList>(&rig.root, "S", "K", "D", 0));
  // As the dialog pastes: each number at the end, an entry that did not take dropped again.
  for (const PhoneLine& line : lines) {
    const int at = int(list.Entries().size());
    bool error = false;
    const std::string entry = EncodePhoneListEntry(line.Phone, error);
    if (list.SetItem(at, line.Phone)) fuzz::Check(!error && list.Entries()[size_t(at)] == entry);
    else if (int(list.Entries().size()) > at) list.DeleteItem(at);
    fuzz::Check(int(list.Entries().size()) <= at + 1);
  }
}

void UserPaste(const std::string& text)
{
  fuzz::ModelRig rig(2048);
  VGlobalUserList& table = rig.root.Add(std::make_unique<VGlobalUserList>(&rig.root));
  VUserList& list = rig.root.Add(std::make_unique<VUserList>(&rig.root, &table, "S", "K", "D", 0));
  const char* users[][4] = {{"Jan", "+420123456789", "", "1234"}, {"Eva", "", "+420", ""}, {"", "", "", ""}};
  for (const auto& user : users) {
    if (!table.AddUser()) return;
    for (int kind = 0; kind < GlobalUserKinds; ++kind) table.SetUserText(table.UserCount() - 1, kind, user[kind]);
  }
  list.PasteLines(text);
  for (const uint8_t member : list.GetMembers()) {
    fuzz::Check(member < table.UserCount());
    std::string line = table.UserText(member, guName);
    for (int kind = 1; kind < GlobalUserKinds; ++kind) line += "\t" + table.UserText(member, kind);
    // Empty texts at the end may have gone with their tabs.
    while (!line.empty() && line.back() == '\t') line.pop_back();
    fuzz::Check(text.find(line) != std::string::npos);
  }
  // A copied member pastes as that member.
  VUserList& other = rig.root.Add(std::make_unique<VUserList>(&rig.root, &table, "S", "K", "D", 1));
  for (int i = 0; i < int(list.GetMembers().size()); ++i) {
    while (!other.GetMembers().empty()) other.RemoveMember(0);
    other.PasteLines(list.CopyLine(i));
    fuzz::Check(other.GetMembers().size() == 1 && other.GetMembers()[0] == list.GetMembers()[size_t(i)]);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  fuzz::QuietNotes quiet;
  const std::string text(fuzz::Text(data + 1, size - 1));
  switch (data[0] % 6) {
  case 0: DialRule(text); break;
  case 1: PrefixRule(text); break;
  case 2: CommandLine(text); break;
  case 3: SecretMask(text); break;
  case 4: PhonePaste(text); break;
  default: UserPaste(text); break;
  }
  return 0;
}
