// The configuration document "EEPROMmap" and the raw image file.
#include "controller/ConfigurationFiles.h"
#include "controller/NotCarried.h"
#include "controller/RowsShown.h"
#include "controller/VUniModule.h"

#include "foundation/DateText.h"
#include "foundation/DurationText.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormatSettings.h"
#include "model/DeviceTextNotes.h"
#include "model/LoadChanges.h"
#include "model/VConfigByteArray.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelFormat.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FilePath.h"
#include "platform/QuotedCharacters.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QString>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// One hexadecimal byte of at most two digits at pos; false when none stands there.
bool HexByteAt(const std::string& text, size_t& pos, uint8_t& value)
{
  int v = 0, digits = 0;
  while (pos < text.size() && digits < 3) {
    const int d = HexDigitValue(text[pos], -1);
    if (d < 0) break;
    v = v * 16 + d;
    ++digits;
    ++pos;
  }
  if (digits == 0 || digits > 2) return false;
  value = uint8_t(v);
  return true;
}

bool DecimalAt(const std::string& text, size_t& pos, int& value)
{
  int v = 0, digits = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
    v = v * 10 + (text[pos] - '0');
    ++digits;
    ++pos;
  }
  if (digits == 0) return false;
  value = v;
  return true;
}

std::string WrittenOnText()
{
  const platform::TDateTime now = platform::Now();
  int y = 0, m = 0, d = 0;
  DecodeDate(now, y, m, d);
  // Day first, as files have always had it; a language that writes the year first (Swedish) reads
  // its own order, with its padding, not "16-12-2026".
  const std::string format = ZelLocaleFormats().ShortDateFormat;
  const size_t first = format.find_first_of("dDmMyY");
  const bool yearFirst = first != std::string::npos && (format[first] == 'y' || format[first] == 'Y');
  const auto padded = [&format](int value, char letter) {
    const std::string twice(2, letter), twiceUpper(2, char(std::toupper(static_cast<unsigned char>(letter))));
    const bool pad = format.find(twice) != std::string::npos || format.find(twiceUpper) != std::string::npos;
    std::string digits = std::to_string(value);
    return pad && digits.size() < 2 ? "0" + digits : digits;
  };
  const char sep = ZelFormatSettings().DateSeparator;
  const std::string date = yearFirst ? std::to_string(y) + sep + padded(m, 'm') + sep + padded(d, 'd')
                                     : std::to_string(d) + sep + std::to_string(m) + sep + std::to_string(y);
  return date + " " + TimeToHMS(0, false, 1, now - std::floor(now));
}

// A user's cell of the user table as the page shows it: the user (name, else phone, else place) and
// the column; what has no column there, by the name the file gives it; a call-pulse output a table
// without them cannot hold as its user tree would show it. A row of a list the module's page shows
// (a phone row, a list a row opens) goes by the row and its column as the page names them. Any other
// place stays its document path.
// The A series holds a user's texts in attributes, the analog units in elements. given: the cell's text
// (or the file's value) as the file writes it; of an id given twice (idTwice), the user's ordinal in the
// table, as all users with that id share the path.
std::string PlaceAsShown(const std::string& where, const VZelXmlNode* doc, const std::string& given,
                         const IRowsShown* rows, bool idTwice)
{
  static const std::string kUsers = "configuration/UserList/User[id=";
  static const std::string kGlobalUsers = "configuration/GlobalUserList/User[globalid=";
  const bool global = where.rfind(kGlobalUsers, 0) == 0;
  std::string row, rowItem, rowColumn;
  if (!global && rows && rows->RowShown(where, row, rowItem, rowColumn)) {
    if (!rowColumn.empty())
      return FormatArgs(VUniModule::Text("LoadProblemRowCell", "%1, sloupec „%2“"), {row, rowColumn});
    return rowItem.empty() ? row : FormatArgs(VUniModule::Text("LoadProblemRowItem", "%1, „%2“"), {row, rowItem});
  }
  if (!global && where.rfind(kUsers, 0) != 0) return platform::Utf8ToUi(where);
  const std::string& users = global ? kGlobalUsers : kUsers;
  const size_t close = where.find(']', users.size());
  const std::string id = where.substr(users.size(), close == std::string::npos ? 0 : close - users.size());
  std::string item = close == std::string::npos ? std::string() : where.substr(close + 1);
  if (item.rfind("/@", 0) == 0) item.erase(0, 2);
  else if (item.rfind("/", 0) == 0) item.erase(0, 1);
  std::string field = item;
  for (char& c : field) c = char(std::tolower(uint8_t(c)));
  static const std::pair<const char*, const char*> kColumns[] = {
      {"name", "Jméno"}, {"phone", "Telefonní číslo"}, {"code", "Kód"}, {"prefix", "Prefix zprávy"}};
  std::string column;
  for (const auto& [key, caption] : kColumns)
    if (field == key) column = VUniModule::Text(std::string("LoadProblemColumn_") + key, caption);
  const bool pulse = !global && field == "prozvoneni";
  if (id.empty() || item.empty()) return platform::Utf8ToUi(where);
  std::string who;
  // A name the cell refused is named as the file writes it, not as far as it decodes.
  if (field == "name") who = platform::Utf8ToUi(given);
  const char* listPath = global ? "configuration/GlobalUserList" : "configuration/UserList";
  const bool byOrdinal = idTwice && (field == "id" || field == "globalid");
  int ordinal = 0;
  if (const VZelXmlNode* list = who.empty() && doc ? const_cast<VZelXmlNode*>(doc)->FindPath(listPath, false) : nullptr)
    for (int i = 0; i < list->GetChildCount(); ++i) {
      const VZelXmlNode* user = list->GetChild(i);
      if (user->GetUpperName() != "USER") continue;
      const bool named = byOrdinal ? std::to_string(ordinal++) == given
                                   : user->GetAttribute(global ? "globalID" : "id") == id;
      if (named) who = NotCarriedUserCaption(*user);
    }
  if (who.empty()) who = "[U" + id + "]";
  if (pulse)
    return FormatArgs(VUniModule::Text("NotCarriedUser", "Uživatel %1"), {who}) + ": " +
           NotCarriedCallPulse(given, &VUniModule::Text);
  if (column.empty())
    return FormatArgs(VUniModule::Text("LoadProblemUserItem", "Uživatel %1, „%2“"), {who, platform::Utf8ToUi(item)});
  return FormatArgs(VUniModule::Text("LoadProblemUserCell", "Uživatel %1, sloupec „%2“"), {who, column});
}

} // namespace

bool ParseDeviceText(const std::string& text, DeviceTextValue& out)
{
  size_t pos = 0;
  uint8_t high = 0, middle = 0, low = 0;
  if (!HexByteAt(text, pos, high) || pos >= text.size() || text[pos++] != '-') return false;
  if (!HexByteAt(text, pos, middle) || pos >= text.size() || text[pos++] != '-') return false;
  if (!HexByteAt(text, pos, low)) return false;
  out.typeCode = uint32_t(high) << 16 | uint32_t(middle) << 8 | low;
  out.optionsByte = 0;
  out.optionsText = std::string(1, '\0');
  if (pos == text.size()) return true;
  if (text[pos++] != '-' || !HexByteAt(text, pos, out.optionsByte)) return false;
  if (pos == text.size()) return true;
  if (text[pos++] != '-') return false;
  const std::string hex = text.substr(pos);
  for (char c : hex)
    if (HexDigitValue(c, -1) < 0) return false;
  out.optionsText = HexToBytes(hex);
  if (out.optionsText.empty()) out.optionsText = std::string(1, '\0');
  return true;
}

std::string DeviceText(uint32_t typeCode, uint8_t optionsByte, const std::string& optionsText)
{
  char s[32];
  std::snprintf(s, sizeof s, "%02X-%02X-%02X", unsigned(typeCode >> 16 & 0xFF), unsigned(typeCode >> 8 & 0xFF),
                unsigned(typeCode & 0xFF));
  std::string text = s;
  const bool hasText = !optionsText.empty() && optionsText != std::string(1, '\0');
  if (optionsByte != 0 || hasText) {
    std::snprintf(s, sizeof s, "-%02X", unsigned(optionsByte));
    text += s;
  }
  if (hasText) text += "-" + BytesToHex(optionsText);
  return text;
}

bool ParseVersionText(const std::string& text, int& major, int& minor)
{
  size_t pos = 0;
  int a = 0, b = 0;
  if (!DecimalAt(text, pos, a) || pos >= text.size() || text[pos++] != '.') return false;
  if (!DecimalAt(text, pos, b) || pos != text.size()) return false;
  if (a > 255 || b > 255) return false;
  major = a;
  minor = b;
  return true;
}

void VUniModule::UpdateXml()
{
  Settings->DoPass(spSaveToXml);
  VZelXmlNode* info = Xml->FindChild("information");
  if (!info) info = Xml->AddChild("information");
  info->Clear(false);
  info->AddChild("WrittenOn")->SetText(WrittenOnText());
  Image->LayoutSettings(true, false);
  const VConfigByteArray_EEPROMid_& id = Image->Identity();
  const uint32_t type = id.TypeCode();
  info->AddChild("SettingsSize")->SetText(std::to_string(Image->GetUsedLength()));
  info->AddChild("EepromSize")->SetText(std::to_string(Image->GetMemorySize()));
  info->AddChild("Device")->SetText(DeviceText(type, Image->OptionsByte, id.OptionText));
  info->AddChild("DeviceName")
      ->SetText(DeviceName(type | uint32_t(Image->OptionsByte) << 24, id.OptionText,
                           uint16_t(id.MajorVersion << 8 | id.MinorVersion)));
  info->AddChild("Version")->SetText(std::to_string(id.MajorVersion) + "." + std::to_string(id.MinorVersion));
}

bool VUniModule::SaveXml(const std::string& fileName)
{
  std::string reason;
  return SaveXml(fileName, reason);
}

bool VUniModule::SaveXml(const std::string& fileName, std::string& reason, platform::SaveFault* fault)
{
  const QString path = platform::PathToQString(fileName);
  // The tools that name a file by its bytes name one in a folder still to be made.
  QDir().mkpath(QFileInfo(path).absolutePath());
  return SaveXml(path, reason, fault);
}

bool VUniModule::SaveXml(const QString& fileName, std::string& reason, platform::SaveFault* fault)
{
  try {
    UpdateXml();
    return platform::SaveFile(fileName, Xml->SaveToString(), reason, fault);
  } catch (const std::exception& e) {
    DebugNote(std::string("SaveXml: ") + e.what());
    reason = e.what();
    return false;
  }
}

template <class Load> bool VUniModule::LoadAside(Load load)
{
  HeldConfiguration held = KeepHeld();
  const int rebuilds = Rebuilds;
  const bool pagesNew = PagesNew_;
  if (load()) {
    SetPagesNew(false);
    return true;
  }
  if (Rebuilds != rebuilds && !PutBackHeld(held))
    ShowText(Text("HeldRestoreFailed", "Předchozí konfiguraci nelze obnovit celou: zkontrolujte ji, než ji uložíte "
                                       "nebo zapíšete do zařízení."),
             16);
  SetPagesNew(pagesNew);
  return false;
}

bool VUniModule::LoadXml(QIODevice& stream)
{
  BuildScope building(BuildCounter);
  LoadingDepthRaise depth;
  LoadProblems_.clear();
  LoadFailure_.clear();
  LoadFailurePos_ = 0;
  LoadImported_ = false;
  LoadCancelled_ = false;
  LoadChecksumMismatch_ = false;
  LoadProblemScope problems(LoadProblems_);
  LoadChanges_.clear();
  LoadChangeScope changes(LoadChanges_);
  return LoadAside([&] { return LoadXmlFrom(stream); });
}

namespace {

// An unattended run notes it in its output and goes on; its exit code stays.
void TellUnattended(const std::string& textUi)
{
  const std::string shown = platform::UiToConsole(textUi) + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
}

} // namespace

void VUniModule::TellLoadChanges()
{
  if (LoadChanges_.empty()) return;
  const std::string heading = Text("LoadChanges", "Program v převzaté konfiguraci sám změnil:");
  if (IMainWindow* w = GetModelServices().mainWindow) w->SetSaved(false);
  // One line of the output.
  if (Services.window && Services.window->Unattended()) {
    std::string line = heading;
    for (size_t i = 0; i < LoadChanges_.size(); ++i) line += (i == 0 ? " " : "; ") + LoadChanges_[i];
    TellUnattended(line);
    return;
  }
  std::string text = heading;
  for (const std::string& l : LoadChanges_) text += "\n" + l;
  ShowText(text, 48);
}

void VUniModule::TellReadProblems(const std::string& port)
{
  if (LoadProblems_.empty()) return;
  const std::string text = LoadProblemsText(
      FormatArgs(Text("ReadProblems", "Tyto údaje zařízení na portu %1 nelze použít tak, jak jsou zapsány:"), {port}));
  if (Services.window && Services.window->Unattended()) TellUnattended(text);
  else ShowText(text, 48);
}

bool VUniModule::LoadXmlFrom(QIODevice& stream)
{
  if (!stream.seek(0) || stream.size() > kMaxConfigFileBytes) return false;
  const std::string bytes = stream.readAll().toStdString();

  auto skeleton = VZelXmlNode::CreateDocument("EEPROMmap");
  VZelXmlNode* info = skeleton->AddChild("information");
  VZelXmlNode* size = info->AddChild("eepromsize");
  VZelXmlNode* device = info->AddChild("device");
  VZelXmlNode* version = info->AddChild("version");
  std::string errorText;
  int64_t errorPos = 0;
  if (!skeleton->LoadFromString(bytes, VZelXmlLoadMode::Merge, kXmlUserFile, errorText, errorPos)) {
    LoadFailure_ = errorText;
    LoadFailurePos_ = errorPos;
    return false;
  }

  VConfigByteArray_EEPROMid_ header;
  const std::string sizeText = size->GetText();
  int sizeValue = 0;
  size_t pos = 0;
  if (!DecimalAt(sizeText, pos, sizeValue) || pos != sizeText.size()) sizeValue = 0;
  header.SizeCode = VConfigByteArray_EEPROMid_::setSize(sizeValue);
  DeviceTextValue dev;
  if (!ParseDeviceText(device->GetText(), dev)) {
    LoadFailure_ = kLoadNoDevice;
    return false;
  }
  int major = 0, minor = 0;
  if (!ParseVersionText(version->GetText(), major, minor)) {
    LoadFailure_ = kLoadNoVersion;
    return false;
  }
  skeleton.reset();
  header.SetTypeCode(dev.typeCode);
  header.MajorVersion = uint8_t(major);
  header.MinorVersion = uint8_t(minor);
  header.OptionText = dev.optionsText;
  FixLoadedIdentity(header);

  const int result = Createeep(header.TypeCode() | uint32_t(dev.optionsByte) << 24, header.OptionText,
                               header.MajorVersion, header.MinorVersion, CreateeepLoad, &stream);
  if (result == CreateeepGoOn) {
    // The document first holds the module's defaults, so an element the file lacks gives its default
    // and one the file holds empty is told apart from it.
    Settings->DoPass(spSaveToXml);
    // The header was read above; what else it holds (the time of the save, the name) only informs.
    if (VZelXmlNode* info = Xml->FindChild("information")) info->SetRebuildOnLoad(true);
    std::vector<std::string> unused, twice;
    if (!Xml->LoadFromString(bytes, VZelXmlLoadMode::Merge, kXmlUserFile, errorText, errorPos, nullptr, &unused, &twice)) {
      LoadFailure_ = errorText;
      LoadFailurePos_ = errorPos;
      return false;
    }
    for (std::string& path : unused) LoadProblems_.push_back({TLoadProblem::lpElement, std::move(path), {}, {}});
    for (std::string& path : twice) LoadProblems_.push_back({TLoadProblem::lpTwice, std::move(path), {}, {}});
    {
      // The rules that move what the file gave tell it, as they do for an image's bytes.
      LoadOriginScope origin;
      Settings->DoPass(spLoadFromXml);
      if (VPluggedMemoryMap* m = CurrentModule()) m->AfterBuild();
      Settings->RequestAccept();
      Settings->RequestAccept();
    }
    int position = 0;
    Image->Root().Write(*Image, position, true);
    if (IMainWindow* w = GetModelServices().mainWindow) w->SetSaved(true);
  }
  if (result == CreateeepGoOn || result == CreateeepImport) {
    LoadImported_ = result == CreateeepImport;
    Image->Root().MarkChanged(true);
    Image->UpdateSizeLabels();
    return true;
  }
  return false;
}

namespace {

std::string RefusalText(TLoadProblem::TReason reason)
{
  // A phone number says why it is none to call, as the typed ways say it.
  if (const PhoneFaultReason why = PhoneFaultReasonOf(PhoneFaultOfReason(reason)); *why.key) {
    return FormatArgs(VUniModule::Text("LoadProblemPhone", "%1, platí výchozí"),
                      {VUniModule::Text(why.key, why.textUtf8)});
  }
  switch (reason) {
  case TLoadProblem::lrDigitsOnly:
    return VUniModule::Text("LoadProblemDigitsOnly", "pole bere jen číslice, platí výchozí");
  case TLoadProblem::lrPastPlaces:
    return VUniModule::Text("LoadProblemPastPlaces", "číslo za místy tabulky zařízení, uživatel zařazen za ostatní");
  default: break;
  }
  return VUniModule::Text("LoadProblemValue", "neplatná hodnota, platí výchozí");
}

} // namespace

std::string VUniModule::LoadProblemsText(const std::string& heading) const
{
  std::string text = heading;
  // Rows a page shows of a list the file keys otherwise are named as the page names them.
  const IRowsShown* rows = dynamic_cast<const IRowsShown*>(Module(CurrentIndex));
  for (const TLoadProblem& p : LoadProblems_) {
    // The program's own changes are told apart (TellLoadChanges).
    if (p.kind == TLoadProblem::lpChanged) continue;
    // The file's text as it stands there, whatever the interface's code page lacks.
    const std::string given = platform::Utf8ToUi(p.text);
    // A line of what was not carried is in the interface's words already.
    text += "\n" + (p.kind == TLoadProblem::lpNotCarried ? p.where : PlaceAsShown(p.where, Xml.get(), p.text, rows, p.kind == TLoadProblem::lpTwice));
    switch (p.kind) {
    case TLoadProblem::lpNotCarried:
    case TLoadProblem::lpChanged: break;
    case TLoadProblem::lpValue:
      text += " = \"" + given + "\": ";
      // A text refused for its characters names them: the user sees what to change.
      text += p.letters.empty() ? RefusalText(p.reason)
                                : FormatArgs(Text("LoadProblemRefusedChars",
                                                  "pole tyto znaky nepojme, platí výchozí: %1"),
                                             {platform::QuotedCharacters(Utf8ToWide(p.letters))});
      break;
    case TLoadProblem::lpTwice: text += ": " + Text("LoadProblemTwice", "uvedeno podruhé, platí první"); break;
    case TLoadProblem::lpElement: text += ": " + Text("LoadProblemElement", "nepoužito"); break;
    case TLoadProblem::lpCut: text += ": " + Text("LoadProblemCut", "text zkrácen na délku pole"); break;
    case TLoadProblem::lpAdjusted:
      text += " = \"" + given + "\": " + Text("LoadProblemAdjusted", "text změněn: tyto znaky zařízení nepojme");
      break;
    case TLoadProblem::lpReserved:
      text += " = \"" + given + "\": " +
              Text("LoadProblemReserved", "text změněn: začínal slovem, které zařízení vyhrazuje příkazům");
      break;
    case TLoadProblem::lpListCut:
      text += ": " + Text("LoadProblemListCut",
                          "seznam zkrácen: končí prvním prázdným řádkem a řádek pojme nejvýše 255 znaků");
      break;
    case TLoadProblem::lpTooLong:
      text += ": " + Text("LoadProblemTooLong", "text delší než paměť zařízení, platí výchozí");
      break;
    case TLoadProblem::lpLetters:
      text += " = \"" + given + "\": " +
              FormatArgs(Text("LoadProblemLetters", "text změněn: zařízení tato písmena nemá, drží místo nich prostá: %1"),
                         {FoldedLettersText(Utf8ToWide(p.letters), false)});
      break;
    case TLoadProblem::lpPlain:
      text += " = \"" + given + "\": " +
              FormatArgs(Text("LoadProblemPlain", "text změněn: pole bere jen prostá písmena, drží místo nich: %1"),
                         {FoldedLettersText(Utf8ToWide(p.letters), true)});
      break;
    case TLoadProblem::lpPrefix:
      text += " = \"" + given + "\": " +
              Text("LoadProblemPrefix", "text změněn: byl začátkem jiného textu, nebo jiný text začátkem jeho");
      break;
    }
  }
  return text;
}

bool VUniModule::LoadEep(QIODevice& file)
{
  BuildScope building(BuildCounter);
  LoadingDepthRaise depth;
  VariantPending.clear();
  // A text the fields' rules change is told as a document's is, by the element that holds it.
  LoadProblems_.clear();
  LoadProblemScope problems(LoadProblems_);
  LoadChanges_.clear();
  LoadChangeScope changes(LoadChanges_);
  LoadImported_ = false;
  LoadCancelled_ = false;
  LoadChecksumMismatch_ = false;
  return LoadAside([&] {
    if (!Image->LoadEepFile(file)) return false;
    // Known from the file's own interpretation, before anything lays the settings out anew.
    LoadChecksumMismatch_ = Image->ChecksumWarning;
    return SettleLoadedVariant();
  });
}

bool VUniModule::SaveEep(QIODevice& file) { return Image->SaveEepFile(file); }

void VUniModule::FixLoadedIdentity(VConfigByteArray_EEPROMid_&) {}
