#include "controller/TConfigFiles.h"

#include "controller/CommandLine.h"
#include "controller/ConfigurationFiles.h"
#include "controller/TReport.h"
#include "controller/VUniModule.h"
#include "foundation/XmlReader.h"
#include "foundation/XmlUtils.h"
#include "platform/DebugNote.h"
#include "platform/FilePath.h"
#include "platform/MessageBox.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A path shown in a message keeps every character, whatever the language's code page holds.
std::string U(const QString& s) { return platform::QStringToUi(s); }

std::string Texts(const std::string& key, const char* defaultUtf8) { return VUniModule::Text(key, defaultUtf8); }

// Which part of a raw image does not hold, with its numbers, after a line break; empty when the
// module refused the file and said why itself.
std::string EepFaultLine(const VConfigByteArray::EepFault& fault,
                         const std::function<std::string(const char*, const char*)>& texts)
{
  using Kind = VConfigByteArray::EepFault::Kind;
  // Appended, not "\n" + text: GCC 12's optimiser takes that insert for an overlapping copy (-Wrestrict).
  const auto line = [&](const char* key, const char* czech) {
    std::string text(1, '\n');
    text += FormatArgs(texts(key, czech), {std::to_string(fault.found), std::to_string(fault.wanted)});
    return text;
  };
  switch (fault.kind) {
  case Kind::HeaderShort:
    return line("EepHeaderShort", "Soubor má %1 bajtů; soubor .eep začíná hlavičkou o %2 bajtech.");
  case Kind::LengthBeyond:
    return line("EepLengthBeyond", "Hlavička (bajty 10 až 13 od začátku souboru) udává %1 bajtů nastavení, víc, "
                                   "než pojme kterékoli zařízení (%2).");
  case Kind::DataShort:
    return line("EepDataShort", "Hlavička (bajty 10 až 13 od začátku souboru) udává %2 bajtů nastavení, za ní jich je "
                                "jen %1.");
  case Kind::OldHeader:
    return line("EepOldHeader", "Délka hlavičky (bajty 0 a 1 souboru) je %1 bajtů; program čte jen hlavičku o %2 "
                                "bajtech, která udává délku nastavení.");
  case Kind::Layout: {
    std::string text = fault.found >= 0 ? line("EepLayoutLength", "Nastavení v souboru končí na bajtu %1, hlavička "
                                                                  "(bajty 10 až 13 od začátku souboru) jich udává %2.")
                                        : line("EepLayout", "Nastavení v souboru (%2 bajtů podle hlavičky) nelze přečíst "
                                                            "jako nastavení tohoto typu zařízení.");
    // The word that points where its group cannot lie, so the user finds what to mend.
    if (fault.word >= 0) {
      text += '\n';
      text += FormatArgs(texts("EepAddressWord", "Adresní slovo na bajtu %1 nastavení (bajt %2 souboru) ukazuje na "
                                                 "bajt %3, kde skupina jeho druhu ležet nemůže."),
                         {std::to_string(fault.word), std::to_string(fault.wordInFile), std::to_string(fault.address)});
    }
    return text;
  }
  case Kind::None: break;
  }
  return {};
}

// Why an XML file was not read and at which byte, after a line break: the reader's reason in the
// language in use, with what the file named (an element, an encoding) as the file gives it.
std::string XmlFaultLine(const std::string& reason, int64_t pos)
{
  const std::string at = std::to_string(pos);
  const auto line = [&](const char* key, const char* czech, const std::string& name = {}, const std::string& other = {}) {
    std::string text(1, '\n');
    text += FormatArgs(Texts(key, czech), {at, platform::Utf8ToUi(name), platform::Utf8ToUi(other)});
    return text;
  };
  // A text that ends with the byte's number (appended, not "\n" + text: GCC 12's optimiser takes the
  // insertion in front for an overlapping copy).
  const auto ending = [&](const char* key, const char* czech) {
    std::string text(1, '\n');
    text += Texts(key, czech);
    text += at;
    return text;
  };
  const auto after = [&](const char* prefix) { return reason.substr(std::char_traits<char>::length(prefix)); };
  if (reason == kXmlForbiddenChar)
    return ending("CfgForbiddenChar", "Soubor obsahuje znak, který XML nepřipouští (například NUL), na bajtu ");
  // Where the tag stops reading, so the user finds what to mend.
  if (reason == kXmlDamagedTag)
    return ending("CfgDamagedTag", "Značka v souboru je poškozená (atribut bez jména nebo hodnoty, nebo znak „<“ uvnitř "
                                   "značky), čtení skončilo na bajtu ");
  if (reason == kXmlNoRoot) return line("CfgNoElement", "Soubor neobsahuje žádný prvek XML; čtení skončilo na bajtu %1.");
  if (reason == kXmlTextOutside)
    return line("CfgTextOutside", "Mimo kořenový prvek stojí text, který do souboru XML nepatří; čtení skončilo na bajtu %1.");
  if (reason == kXmlCutTag)
    return line("CfgCutTag", "Soubor končí uvnitř značky, kterou neuzavírá znak „>“; čtení skončilo na bajtu %1.");
  if (reason == kXmlEmptyTag || reason == "empty tag b")
    return line("CfgEmptyTag", "Značka bez jména („<>“); čtení skončilo na bajtu %1.");
  if (reason == kXmlUnexpectedClosing)
    return line("CfgUnexpectedClosing", "Koncová značka, které nepředchází žádný otevřený prvek; čtení skončilo na bajtu %1.");
  if (reason == kXmlTooDeep)
    return line("CfgTooDeep", "Prvky jsou do sebe vnořeny hlouběji, než soubor konfigurace kdy má; čtení skončilo na bajtu %1.");
  if (reason.starts_with(kXmlUnclosed))
    return line("CfgUnclosed", "Soubor končí, aniž by uzavřel prvek „%2“ (chybí „</%2>“); čtení skončilo na bajtu %1.",
                after(kXmlUnclosed));
  if (reason.starts_with(kXmlEncoding))
    return line("CfgEncoding", "Soubor je podle své deklarace v kódování „%2“, které program nečte (čte UTF-8, "
                               "windows-1250 až 1258 a ISO-8859); kódování je uvedeno na bajtu %1.",
                after(kXmlEncoding));
  // What the bytes are and what the declaration names: the user mends whichever is wrong.
  if (reason.starts_with(kXmlEncodingDiffers)) {
    const std::string both = after(kXmlEncodingDiffers);
    const size_t blank = both.find(' ');
    return line("CfgEncodingDiffers", "Bajty souboru jsou v kódování %2, jeho deklarace však uvádí „%3“ (bajt %1); čten "
                                      "podle deklarace by dal jiná písmena, a proto se nečte. Uveďte v deklaraci kódování, "
                                      "v němž soubor skutečně je, nebo jej uložte v kódování, které deklarace uvádí.",
                both.substr(0, blank), blank == std::string::npos ? std::string() : both.substr(blank + 1));
  }
  if (reason.starts_with(kXmlBytesEncoding))
    return line("CfgBytesEncoding", "Soubor je zapsán v kódování %2, které program nečte (čte UTF-8, windows-1250 až 1258 "
                                    "a ISO-8859); uložte jej v kódování UTF-8.",
                after(kXmlBytesEncoding));
  if (reason == kXmlTooManyAttributes)
    return line("CfgTooManyAttributes", "Značka nese víc než %2 atributů, víc, než kdy má soubor konfigurace; čtení "
                                        "skončilo na bajtu %1.",
                std::to_string(kXmlMaxAttributes));
  if (reason == kXmlTooManyPieces)
    return line("CfgTooManyPieces", "Text prvku je rozdělen na víc než %2 částí (komentáři, oddíly CDATA nebo instrukcemi "
                                    "pro zpracování), víc, než kdy má soubor konfigurace; čtení skončilo na bajtu %1.",
                std::to_string(kXmlMaxTextPieces));
  if (const size_t instead = reason.find(kXmlWrongClosingInstead);
      reason.starts_with(kXmlWrongClosing) && instead != std::string::npos) {
    const std::string closing = reason.substr(std::char_traits<char>::length(kXmlWrongClosing),
                                              instead - std::char_traits<char>::length(kXmlWrongClosing));
    return line("CfgWrongClosing", "Koncová značka „<%2>“ neuzavírá otevřený prvek „%3“; čtení skončilo na bajtu %1.",
                closing, reason.substr(instead + std::char_traits<char>::length(kXmlWrongClosingInstead)));
  }
  if (reason == kLoadNoDevice)
    return line("CfgNoDevice", "Soubor neuvádí typ zařízení, pro které je (prvek „information/device“), nebo jej "
                               "uvádí v podobě, kterou program nezná.");
  if (reason == kLoadNoVersion)
    return line("CfgNoVersion", "Soubor neuvádí verzi zařízení (prvek „information/version“) v podobě „číslo.číslo“.");
  return line("CfgXmlOther", "Soubor není platné XML (%2); čtení skončilo na bajtu %1.", reason);
}

} // namespace

TConfigFiles::TConfigFiles(IControllerWindow& window, IMainWindow& main, IMessageWindow& messages,
                           const std::unique_ptr<TKXADCdect>& controller)
    : Window(window), Main(main), Messages(messages), Controller(controller)
{
}

// The window's error box; an unattended run queues it for the error output instead.
void TConfigFiles::ErrorBox(const std::string& text) { Main.AppMessageBox(text, platform::MB_ICONERROR); }

bool TConfigFiles::KindKnown(const QString& fileName)
{
  if (ConfigFileKindOf(U(fileName)) != TConfigFileKind::Unknown) return true;
  ErrorBox(Texts("UnknownSuffix", "Neznámá přípona konfiguračního souboru ") + U(fileName));
  return false;
}

bool TConfigFiles::Load(const QString& fileName, bool report, bool warnProblems)
{
  const TConfigFileKind kind = ConfigFileKindOf(U(fileName));
  if (!KindKnown(fileName)) return false;
  if (!Controller) return false;
  QFile file(fileName);
  if (!file.exists()) {
    if (report) ErrorBox(Texts("CfgNotFound", "Nelze nalézt konfigurační soubor ") + U(fileName));
    return false;
  }
  const bool wasSaved = Main.IsSaved();
  if (file.size() > kMaxConfigFileBytes) {
    ErrorBox(Texts("CfgTooLarge", "Konfigurační soubor je větší než 16 MB, víc než kterýkoli skutečný, a nečte se: ") +
             U(fileName));
    return false;
  }
  bool ok = file.open(QIODevice::ReadOnly);
  ++Loading_;
  try {
    if (ok) ok = kind == TConfigFileKind::Xml ? Controller->LoadXml(file) : Controller->LoadEep(file);
  } catch (...) {
    --Loading_;
    throw;
  }
  --Loading_;
  if (!ok) {
    // The controller has put the configuration held back; so is its mark.
    Main.SetSaved(wasSaved);
    // The user's own Cancel at the load's question: nothing went wrong.
    if (Controller->LoadCancelled()) return false;
    std::string text = Texts("CannotReadCfg", "Chyba při čtení souboru ") + U(fileName);
    if (kind == TConfigFileKind::Xml && !Controller->LoadFailure().empty())
      text += XmlFaultLine(Controller->LoadFailure(), Controller->LoadFailurePos());
    if (kind == TConfigFileKind::Eep)
      text += EepFaultLine(Controller->GetImage().LastEepFault(),
                           [](const char* key, const char* czech) { return Texts(key, czech); });
    ErrorBox(text);
    return false;
  }
  if (kind == TConfigFileKind::Eep) Main.SetSaved(true);
  Controller->TellLoadChanges();
  // A command-line write refuses such a file where it is loaded; the window tells and goes on.
  // The message window, which scrolls a long list.
  if (warnProblems && !Window.Unattended() && !Controller->LoadProblems().empty())
    Messages.AddMessage(LoadProblemsText(fileName), Window.ApplicationName(), platform::MB_ICONWARNING);
  return true;
}

std::string TConfigFiles::LoadProblemsText(const QString& fileName)
{
  return Controller->LoadProblemsText(Texts("LoadProblems", "Tyto údaje souboru nelze použít tak, jak jsou zapsány: ") +
                                      U(fileName));
}

bool TConfigFiles::EnsureDirectory(const QString& p)
{
  if (p.isEmpty() || QFileInfo(p).isDir()) return true;
  // Level by level, so the box names the first level that cannot be made.
  const QStringList parts = QDir::cleanPath(QDir(p).absolutePath()).split('/');
  QString prefix;
  for (const QString& part : parts) {
    prefix += part + "/";
    if (part.isEmpty() || QFileInfo(prefix).isDir()) continue;
    if (!QDir().mkdir(prefix)) {
      ErrorBox(Texts("CannotCreateDir", "Nelze vytvořit adresář ") + U(prefix));
      return false;
    }
  }
  return true;
}

// The file and why it could not be written, as the system said at the failure, in the language in
// use (the system's own words go to the notes).
std::string TConfigFiles::SaveFaultLine(const QString& fileName, platform::SaveFault fault)
{
  return U(fileName) + ": " + platform::SaveFaultWords(fault, Texts);
}

bool TConfigFiles::Save(const QString& fileName)
{
  const TConfigFileKind kind = ConfigFileKindOf(U(fileName));
  if (!KindKnown(fileName)) return false;
  if (!EnsureDirectory(QFileInfo(fileName).absolutePath()) || !Controller) return false;
  std::string reason;
  platform::SaveFault fault = platform::SaveFault::Other;
  bool ok = false;
  if (kind == TConfigFileKind::Xml) {
    ok = Controller->SaveXml(fileName, reason, &fault);
  } else {
    // A layout that does not fit still goes into the file, but the save does not count as done.
    bool complete = false;
    const auto write = [this, &complete](QIODevice& file) {
      complete = Controller->SaveEep(file);
      const auto* device = qobject_cast<QFileDevice*>(&file);
      return !device || device->error() == QFileDevice::NoError;
    };
    const bool written = platform::SaveFile(fileName, write, reason, &fault);
    ok = written && complete;
    // The system took the file; what it lacks is the layout's, not the system's.
    if (written && !complete) {
      ErrorBox(Texts("CannotWriteCfg", "Chyba při zápisu konfigurace") + "\n" + U(fileName) + ": " +
               Texts("SaveEepIncomplete", "nastavení se nevejde do paměti zařízení; soubor nenese celou konfiguraci"));
      return false;
    }
  }
  // Saved only once the new file has replaced the old one.
  if (ok) {
    Main.SetSaved(true);
    if (kind == TConfigFileKind::Xml) TellLeftBehind(fileName);
  }
  else {
    DebugNote("save: " + reason);
    ErrorBox(Texts("CannotWriteCfg", "Chyba při zápisu konfigurace") + "\n" + SaveFaultLine(fileName, fault));
  }
  return ok;
}

// The device and an .eep file keep what the XML file cannot; the user is told before that is all
// that is left of it.
void TConfigFiles::TellLeftBehind(const QString& fileName)
{
  const std::vector<std::string> lines = Controller->XmlLeavesBehind();
  if (lines.empty()) return;
  std::string text = Texts("XmlLeftBehind", "Tyto hodnoty konfigurace soubor XML neumí uložit; zachová je soubor .eep: ") +
                     U(fileName);
  for (const std::string& line : lines) text += "\n" + line;
  Messages.AddMessage(text, Window.ApplicationName(), platform::MB_ICONWARNING);
}

bool TConfigFiles::SaveReport(const QString& fileName, VZelLanguage& language)
{
  VPluggedMemoryMap* module = Controller ? Controller->CurrentModule() : nullptr;
  if (!module) return false;
  std::vector<std::string> lines;
  if (module->Report) {
    Controller->UpdateXml();
    // A failed generation has written its error page, which is saved and shown all the same.
    module->Report->Generate(Controller->GetXml(), lines, language);
  } else {
    lines = {"<html><head><title>KX Init Settings Report</title></head>",
             "<body>Unsupported device, please contact <a href=\"mailto:info@zel.example\">ZEL s.r.o.</a></body></html>"};
  }
  std::string reason;
  platform::SaveFault fault = platform::SaveFault::Other;
  if (!platform::SaveFile(fileName, ReportText(lines), reason, &fault)) {
    DebugNote("report: " + reason);
    ErrorBox(Texts("CannotWriteReport", "Protokol nastavení nelze uložit: ") + SaveFaultLine(fileName, fault));
    return false;
  }
  return true;
}
