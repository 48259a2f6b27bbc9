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
  case Kind::Layout:
    return fault.found >= 0 ? line("EepLayoutLength", "Nastavení v souboru končí na bajtu %1, hlavička (bajty 10 až 13 "
                                                      "od začátku souboru) jich udává %2.")
                            : line("EepLayout", "Nastavení v souboru (%2 bajtů podle hlavičky) nelze přečíst jako "
                                                "nastavení tohoto typu zařízení.");
  case Kind::None: break;
  }
  return {};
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
    if (kind == TConfigFileKind::Xml && Controller->LoadFailure() == kXmlForbiddenChar) {
      text += '\n';
      text += Texts("CfgForbiddenChar", "Soubor obsahuje znak, který XML nepřipouští (například NUL), na bajtu ");
      text += std::to_string(Controller->LoadFailurePos());
    } else if (kind == TConfigFileKind::Xml && Controller->LoadFailure() == kXmlDamagedTag) {
      // Where the tag stops reading, so the user finds what to mend.
      text += '\n';
      text += Texts("CfgDamagedTag", "Značka v souboru je poškozená (atribut bez jména nebo hodnoty, nebo znak "
                                     "„<“ uvnitř značky), čtení skončilo na bajtu ");
      text += std::to_string(Controller->LoadFailurePos());
    }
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
  if (ok) Main.SetSaved(true);
  else {
    DebugNote("save: " + reason);
    ErrorBox(Texts("CannotWriteCfg", "Chyba při zápisu konfigurace") + "\n" + SaveFaultLine(fileName, fault));
  }
  return ok;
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
