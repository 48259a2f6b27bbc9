// Choosing and building the device module for an identity; the New-configuration menu; clearing.
#include "controller/VUniModule.h"

#include "controller/KeptRecipients.h"
#include "controller/NotCarried.h"

#include "foundation/XmlUtils.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"

#include <QBuffer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

void SetSaved(bool saved)
{
  if (IMainWindow* w = GetModelServices().mainWindow) w->SetSaved(saved);
}

// Prints the low three bytes only, so an options byte above them is dropped: 0x0100012A gives
// "00-01-2A".
std::string TypeBytesText(uint32_t typeCode)
{
  char s[16];
  std::snprintf(s, sizeof s, "%02X-%02X-%02X", unsigned(typeCode >> 16 & 0xFF), unsigned(typeCode >> 8 & 0xFF),
                unsigned(typeCode & 0xFF));
  return s;
}

// Default texts of the questions (Czech).
const char* QuestionDefault(const std::string& key)
{
  // The placeholders follow the args built in CreateeepChecked: %1 and %2 are the new device's
  // name and version, %3 and %4 the held one's, %5 the version limit read from the score.
  static const std::pair<const char*, const char*> texts[] = {
      {"CreateeepUnkdevLoad", "Nahrávaná konfigurace je pro zařízení, které KXInit nepodporuje (%1)."},
      {"CreateeepUnkdevConnect", "Bylo nalezeno zařízení, které KXInit nepodporuje (%1)."},
      {"CreateeepToooldLoad", "Nahrávaná konfigurace zařízení %1 je pro příliš starou verzi (%2), kterou KXInit "
                              "nepodporuje. Nejstarší podporovaná verze je %5."},
      {"CreateeepToooldConnect", "Bylo nalezeno zařízení %1 s příliš starou verzí (%2), kterou KXInit nepodporuje. "
                                 "Nejstarší podporovaná verze je %5."},
      {"CreateeepToonewLoad", "Nahrávaná konfigurace zařízení %1 je pro příliš novou verzi (%2), kterou KXInit "
                              "nepodporuje. Nejnovější podporovaná verze je %5."},
      {"CreateeepToonewWriteToDiff", "Připojené zařízení %1 má příliš novou verzi (%2), kterou KXInit nepodporuje. "
                                     "Nejnovější podporovaná verze je %5."},
      {"CreateeepToonewConnectEmpty", "Připojené zařízení %1 má příliš novou verzi (%2), kterou KXInit "
                                      "nepodporuje. Nejnovější podporovaná verze je %5."},
      {"CreateeepToonewConnectTodiff", "Připojené zařízení %1 má příliš novou verzi (%2), kterou KXInit "
                                       "nepodporuje. Nejnovější podporovaná verze je %5."},
      {"CreateeepGoodLoadTodiffVer", "Nahrávaná konfigurace zařízení %1 je pro jinou verzi (%2), než která je "
                                     "právě nahraná (%4). Přejete si ji přesto načíst?"},
      {"CreateeepGoodLoadTodiffDev", "Nahrávaná konfigurace je pro jiné zařízení (%1), než které je právě nahrané "
                                     "(%3). Přejete si ji přesto načíst?"},
      {"CreateeepGoodImportTodiffVer", "Nahrávaná konfigurace zařízení %1 je pro jinou verzi (%2), než která je "
                                       "právě nahraná (%4). Přejete si přepnout formulář, nebo importovat do "
                                       "aktuálního?"},
      {"CreateeepGoodImportTodiffDev", "Nahrávaná konfigurace je pro jiné zařízení (%1), než které je právě "
                                       "nahrané (%3). Přejete si přepnout formulář, nebo importovat do aktuálního?"},
      {"CreateeepGoodConnectTodiffVer", "Připojené zařízení %1 má jinou verzi (%2), než která je aktuálně "
                                        "připravená (%4). Přejete si vytvořit novou konfiguraci, nebo převést "
                                        "aktuální?"},
      {"CreateeepGoodConnectTodiffDev", "Je připojené jiné zařízení (%1), než které je aktuálně připravené (%3). "
                                        "Přejete si vytvořit novou konfiguraci, nebo převést aktuální?"},
      {"CreateeepGoodWriteTodiffVer", "Připojené zařízení %1 má jinou verzi (%2), než která je aktuálně připravená "
                                      "(%4). Přejete si převést aktuální nastavení?"},
      {"CreateeepGoodWriteTodiffDev", "Je připojené jiné zařízení (%1), než které je aktuálně připravené (%3). "
                                      "Přejete si převést aktuální nastavení?"},
      {"CreateeepGoodGuideTodiffVer", "Připojené zařízení %1 má jinou verzi (%2), než která je aktuálně "
                                      "připravená (%4)."},
      {"CreateeepGoodGuideTodiffDev", "Je připojené jiné zařízení (%1), než které je aktuálně připravené (%3)."},
  };
  for (const auto& [k, t] : texts)
    if (key == k) return t;
  // An unknown key serves as its own text. The pointer belongs to the caller's string and is valid
  // only as long as that string.
  return key.c_str();
}

} // namespace

// The score is cut into bands: zero or less is Unknown, below kScoreKnownType is TooOld, from
// there up to just below kScoreExact is TooNew, and the rest is Exact. ScoreVersionText reads the
// same bands, so the two must change together.
TScoreClass ScoreClassOf(int score)
{
  if (score <= 0) return TScoreClass::Unknown;
  if (score < kScoreKnownType) return TScoreClass::TooOld;
  if (score < kScoreExact) return TScoreClass::TooNew;
  return TScoreClass::Exact;
}

// The two inexact bands carry a version as major * 1000 + minor. In the upper band the score is
// that number; in the lower one it is the distance below kScoreKnownType. A number of 2013 gives
// major 2 and minor 13. An exact score has no limit to name and gives an empty text.
std::string ScoreVersionText(int score)
{
  int v;
  if (score < kScoreKnownType) v = kScoreKnownType - score;
  else if (score < kScoreExact) v = score;
  else return {};
  return DeviceVersionText(v / 1000 % 1000, v % 1000);
}

// Decides without asking or changing anything, so SelectionAsks can use it to foresee what
// AskSelection will do. An empty key means there is no question and the result field is the
// answer; otherwise the answer is the result of the pressed button.
SelectionQuestion ChooseSelectionQuestion(TScoreClass scoreClass, int source, bool withStream, bool empty,
                                          bool sameTypeMajor, bool sameType)
{
  using B = SelectionQuestion::Button;
  SelectionQuestion q;
  // A refusal is a question whose one button is Cancel, so it passes through the same dialog code
  // as a real choice.
  auto cancelOnly = [&q](const char* key) {
    q.key = key;
    q.buttons = {B{"Cancel", CreateeepCancel}};
    q.bold = 0;
    q.icon = 16;
  };
  auto noQuestion = [&q](int result) { q.result = result; };
  // "Ver" picks the wording for the same type in another version, "Dev" the wording for another
  // type. The suffix completes a key of QuestionDefault, so the key names there must keep this
  // form.
  const std::string suffix = sameType ? "Ver" : "Dev";
  const bool emptyOrSame = empty || sameTypeMajor;
  switch (scoreClass) {
  case TScoreClass::Unknown: cancelOnly(source == CreateeepLoad ? "CreateeepUnkdevLoad" : "CreateeepUnkdevConnect"); break;
  case TScoreClass::TooOld: cancelOnly(source == CreateeepLoad ? "CreateeepToooldLoad" : "CreateeepToooldConnect"); break;
  // A file that is too new is refused whatever is held. A device that is too new is accepted only
  // if its type and major version equal the held ones.
  case TScoreClass::TooNew:
    if (source == CreateeepLoad) cancelOnly("CreateeepToonewLoad");
    else if (source == CreateeepWrite || source == CreateeepUnattendedWrite) {
      if (sameTypeMajor) noQuestion(CreateeepGoOn);
      else cancelOnly("CreateeepToonewWriteToDiff");
    } else if (empty) cancelOnly("CreateeepToonewConnectEmpty");
    else if (sameTypeMajor) noQuestion(CreateeepGoOn);
    else cancelOnly("CreateeepToonewConnectTodiff");
    break;
  case TScoreClass::Exact:
    switch (source) {
    // Import is offered only when there is a stream to import from; otherwise the choice is to
    // switch or cancel.
    case CreateeepLoad:
      if (emptyOrSame) noQuestion(CreateeepGoOn);
      else if (withStream) {
        q.key = "CreateeepGoodImportTodiff" + suffix;
        q.buttons = {B{"Switch12", CreateeepGoOn}, B{"Import34", CreateeepImport}, B{"Cancel", CreateeepCancel}};
        q.icon = 32;
      } else {
        q.key = "CreateeepGoodLoadTodiff" + suffix;
        q.buttons = {B{"Switch12", CreateeepGoOn}, B{"Cancel", CreateeepCancel}};
        q.icon = 32;
      }
      break;
    case CreateeepConnect:
      if (emptyOrSame) noQuestion(CreateeepGoOn);
      else {
        q.key = "CreateeepGoodConnectTodiff" + suffix;
        // The order of buttons matters: AskSelection uses the pressed index to look up the result.
        q.buttons = {B{"Clear12", CreateeepGoOn}, B{"Transfer12", CreateeepTransfer}, B{"Cancel", CreateeepCancel}};
        q.bold = 2;
        q.icon = 32;
      }
      break;
    case CreateeepWrite:
      // This cancel has no question of its own; AskSelection recognises it by the write source and
      // shows a message.
      if (empty) noQuestion(CreateeepCancel);
      else if (sameTypeMajor) noQuestion(CreateeepGoOn);
      else {
        q.key = "CreateeepGoodWriteTodiff" + suffix;
        q.buttons = {B{"Transfer12", CreateeepTransfer}, B{"Cancel", CreateeepCancel}};
        q.icon = 32;
      }
      break;
    case CreateeepUnattendedWrite:
      // An unattended write never converts the configuration: a different type or major version
      // ends in a refusal.
      if (sameTypeMajor) noQuestion(CreateeepGoOn);
      else cancelOnly(("CreateeepGoodGuideTodiff" + suffix).c_str());
      break;
    default: noQuestion(CreateeepGoOn); break;  // new, read
    }
    break;
  }
  return q;
}

// The first module that knows the type names it. Otherwise a type of three 0xFF bytes gives "-",
// and other types their type text.
std::string VUniModule::DeviceName(uint32_t typeCode, const std::string& options, uint16_t version)
{
  for (const auto& m : Modules) {
    bool known = false;
    std::string name = m->ModelName(typeCode, options, version, known);
    if (known) return name;
  }
  if ((typeCode & 0xFFFFFF) == 0xFFFFFF) return "-";
  return DeviceTypeText(typeCode);
}

// Returns the index of the best-scoring module, or -1 if no score is above zero. Callers need both
// results, since an index of -1 can come with an exact score.
int VUniModule::BestModule(uint32_t typeCode, const std::string& options, int major, int minor, int& score)
{
  score = 0;
  int best = -1;
  // The empty type counts as an exact match with no module, so selecting it is not refused as an
  // unknown device.
  if (typeCode == 0xFFFFFF) {
    score = kScoreExact;
    return best;
  }
  for (int i = 0; i < int(Modules.size()); ++i) {
    // The last argument is false while modules are only compared; BuildCurrent passes true for the
    // module it is about to build.
    const int s = Modules[size_t(i)]->Match(typeCode, options, uint8_t(major), uint8_t(minor), false);
    // The comparison is strict, so on equal scores the earlier module in the list wins.
    if (s > score) {
      score = s;
      best = i;
    }
    if (score >= kScoreExact) break;
  }
  return best;
}

// Foretells whether Createeep would open a dialog for this identity, using the same score and
// question rules but changing nothing. It assumes no stream, which affects only the buttons and
// wording of a load, not whether it asks.
bool VUniModule::SelectionAsks(uint32_t typeCode, const std::string& options, int major, int minor, int source)
{
  int score = 0;
  const int best = BestModule(typeCode, options, major, minor, score);
  const VConfigByteArray_EEPROMid_& held = Image->Identity();
  const uint32_t heldType = held.TypeCode();
  const bool sameType = heldType == (typeCode & 0xFFFFFF);
  const SelectionQuestion q = ChooseSelectionQuestion(ScoreClassOf(score), source, false, heldType == 0xFFFFFF,
                                                      sameType && held.MajorVersion == major, sameType);
  const bool unattended = Services.window && Services.window->Unattended();
  if (!q.key.empty()) return !unattended && Services.messages;
  // Without a question, a module that goes on may still ask for the options the identity lacks.
  return best >= 0 && score > 0 && options.empty() && (q.result == CreateeepGoOn || q.result == CreateeepTransfer);
}

int VUniModule::Createeep(uint32_t typeCode, const std::string& options, int major, int minor, int source,
                          QIODevice* stream)
{
  // The empty function means there is no check, so the selection is not dropped for having become
  // unwanted.
  return CreateeepChecked(typeCode, options, major, minor, source, stream, {});
}

// Scores the modules, asks the user, settles the options, and only then imports into the current
// form or adopts the new identity. Cancelling at a question or at the choice of options leaves the
// held configuration as it was. The return value is the action taken.
int VUniModule::CreateeepChecked(uint32_t typeCode, const std::string& options, int major, int minor, int source,
                                 QIODevice* stream, const std::function<bool()>& stillWanted)
{
  LoadingDepthRaise depth;
  // A source outside the known range is noted and handled as a write.
  if (source < CreateeepLoad || source > CreateeepUnattendedWrite) {
    DebugNote("to jsi neco zapomnil");
    source = CreateeepWrite;
  }
  int score = 0;
  const int best = BestModule(typeCode, options, major, minor, score);

  // Texts of the question.
  const VConfigByteArray_EEPROMid_& held = Image->Identity();
  const uint32_t heldType = held.TypeCode();
  std::string newName;
  if (best >= 0) {
    bool known = false;
    // The version is packed as major in the high byte and minor in the low one: 2 and 13 give
    // 0x020D.
    newName = Modules[size_t(best)]->ModelName(typeCode, options, uint16_t(major << 8 | minor), known);
    if (!known) newName.clear();
  }
  if (newName.empty()) newName = TypeBytesText(typeCode);
  std::string heldName = "-";
  if (VPluggedMemoryMap* current = CurrentModule()) {
    // The held type code has no options byte, so it is put back above the type before the module
    // is asked for the name.
    bool known = false;
    heldName = current->ModelName(heldType | uint32_t(Image->OptionsByte) << 24, held.OptionText,
                                  uint16_t(held.MajorVersion << 8 | held.MinorVersion), known);
  }
  const std::vector<TVarRec> args = {newName, DeviceVersionText(major, minor), heldName,
                                     DeviceVersionText(held.MajorVersion, held.MinorVersion), ScoreVersionText(score)};

  const bool empty = heldType == 0xFFFFFF;
  const bool sameType = heldType == (typeCode & 0xFFFFFF);
  const bool sameTypeMajor = sameType && held.MajorVersion == major;
  int result = AskSelection(score, source, stream != nullptr, empty, sameTypeMajor, sameType, args);
  // What the question was about may have gone while it was open; then nothing changes.
  if (stillWanted && !stillWanted()) return CreateeepCancel;

  // Options are settled before anything is torn down, because ChooseOptions can still be
  // cancelled, which it shows by returning an empty text.
  std::string chosen = options;
  if (best >= 0 && score > 0 && (result == CreateeepGoOn || result == CreateeepTransfer) && chosen.empty()) {
    // An unattended run never asks: its options come from the image or the device.
    const bool unattended = Services.window && Services.window->Unattended();
    // The single 0 character makes the text non-empty, so it passes the cancel test below while
    // naming no option.
    chosen = unattended ? std::string(1, '\0') : Modules[size_t(best)]->ChooseOptions();
    LoadCancelled_ = chosen.empty();
    if (chosen.empty() || (stillWanted && !stillWanted())) return CreateeepCancel;
  }

  if (result == CreateeepImport) {
    if (!CurrentModule() || !stream) {
      DebugNote("Import by nemel byt mozny pri currentDev=FFFFFF");
      return CreateeepCancel;
    }
    // An import keeps the current device and its identity; only values from the stream are merged
    // in, so AdoptIdentity is not reached.
    ImportInto(*stream, typeCode, major, minor);
    return result;
  }
  if (result == CreateeepCancel) return result;

  // Transfer: keep the configuration held now before the switch.
  QBuffer saved;
  bool haveSaved = false;
  // What only the held image holds goes no further than its XML form.
  std::vector<std::string> leftBehind;
  // The old identity is noted here because AdoptIdentity replaces it, and the import after the
  // switch must know which device the saved document came from.
  const uint32_t prevType = heldType | uint32_t(Image->OptionsByte) << 24;
  const int prevMajor = held.MajorVersion, prevMinor = held.MinorVersion;
  if (result == CreateeepTransfer) {
    // A failure here does not stop the switch: haveSaved stays false, and the user is told
    // afterwards that the old settings could not be transferred.
    try {
      std::string text;
      leftBehind = XmlLeavesBehind(&text);
      // XmlLeavesBehind fills the text only when there is a current module; without one the
      // document is saved as it stands.
      if (text.empty()) text = Xml->SaveToString();
      // The buffer takes its own copy of the bytes, so it stays valid after the local text is
      // gone.
      saved.setData(text.data(), qsizetype(text.size()));
      haveSaved = saved.open(QIODevice::ReadOnly);
    } catch (const std::exception& e) {
      DebugNote(std::string("transfer save: ") + e.what());
    }
  }

  // A file or a new configuration starts from the module's defaults, never from what was held.
  AdoptIdentity(typeCode, chosen, major, minor, best, score, source == CreateeepLoad || source == CreateeepNew);

  if (result == CreateeepTransfer) {
    if (!CurrentModule()) {
      DebugNote("Pred transferem by nemelo byt currentDev=FFFFFF");
      return CreateeepCancel;
    }
    if (!haveSaved) {
      if (IMainWindow* w = GetModelServices().mainWindow)
        w->MessageBox("Internal KXInit error, cannot transfer old settings", "Error", MB_ICONERROR);
    } else {
      // What the new device cannot hold is told as a load tells it, without stopping the connection.
      LoadProblems_.clear();
      {
        // The scope collects both the lines found before the switch and those of the import. It
        // closes before the list is read for the message.
        LoadProblemScope problems(LoadProblems_);
        for (const std::string& line : leftBehind) ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
        // The document is imported under the previous type and version, since it was written by
        // that configuration.
        ImportInto(saved, prevType, prevMajor, prevMinor);
      }
      if (!LoadProblems_.empty() && Services.messages)
        Services.messages->AddMessage(
            LoadProblemsText(Text("TransferProblems", "Tyto údaje předchozí konfigurace nelze v novém zařízení použít:")),
            Services.window ? Services.window->ApplicationName() : std::string(), 48);
    }
  }
  return result;
}

// Turns the decision into an answer: directly when there is no question, as Cancel when nobody can
// be asked, otherwise from the dialog.
int VUniModule::AskSelection(int score, int source, bool withStream, bool empty, bool sameTypeMajor, bool sameType,
                             const std::vector<TVarRec>& args)
{
  const SelectionQuestion q =
      ChooseSelectionQuestion(ScoreClassOf(score), source, withStream, empty, sameTypeMajor, sameType);
  const std::string caption = Services.window ? Services.window->ApplicationName() : std::string();
  if (q.key.empty()) {
    // A write with nothing held would write nothing; say why.
    if (source == CreateeepWrite && q.result == CreateeepCancel) ShowMessage("CreateeepWriteEmpty", 48);
    return q.result;
  }
  const std::string text = FormatArgs(Text(q.key, QuestionDefault(q.key)), args);
  // An unattended run never waits on a question: its questions only offer Cancel, which is taken.
  const bool unattended = Services.window && Services.window->Unattended();
  if (unattended || !Services.messages) {
    // An unattended write ends here, and its line says so.
    const std::string line =
        source == CreateeepUnattendedWrite ? text + " " + Text("WriteNothing", "Do zařízení nebylo nic zapsáno.") : text;
    if (Services.messages) Services.messages->AddMessage(line, caption, q.icon);
    return CreateeepCancel;
  }
  std::vector<std::string> buttons;
  for (const auto& b : q.buttons)
    buttons.push_back(FormatArgs(Text("Createeep_Action" + b.captionKey, b.captionKey.c_str()), args));
  const int pressed = Services.messages->Ask(text, caption, q.icon, buttons, q.bold);
  // An index outside the button list, such as a negative one, counts as Cancel.
  const int result = pressed < 0 || pressed >= int(q.buttons.size()) ? CreateeepCancel : q.buttons[size_t(pressed)].result;
  // Lets a load tell a cancelled choice from a failure. It is set only after a real dialog, so a
  // refusal in an unattended run does not touch it.
  LoadCancelled_ = result == CreateeepCancel;
  return result;
}

// Does as little as the change needs. The same version and options change nothing; the same type
// and major version keep the module and its values and apply only options and identity; anything
// else, or fresh, tears the module down and builds the chosen one.
void VUniModule::AdoptIdentity(uint32_t typeCode, const std::string& options, int major, int minor, int best,
                               int score, bool fresh)
{
  const VConfigByteArray_EEPROMid_& held = Image->Identity();
  const bool sameType = held.TypeCode() == (typeCode & 0xFFFFFF);
  const bool sameMajor = sameType && held.MajorVersion == major;
  const bool sameVersion = sameMajor && held.MinorVersion == minor;
  if (!fresh && sameVersion && held.OptionText == options) return;
  if (!fresh && sameMajor) {
    if (VPluggedMemoryMap* m = CurrentModule()) m->ApplyOptions(options);
    Image->SetDeviceIdentity(typeCode, options, major, minor);
    // With an equal version only the options can differ here, and that is a change to the
    // configuration, so it is marked unsaved.
    if (sameVersion) SetSaved(false);
    Image->Root().Invalidate();
    Settings->RequestAccept();
    return;
  }
  // The old module must be torn down before CurrentIndex moves, because CurrentModule would then
  // find the new one.
  if (VPluggedMemoryMap* m = CurrentModule()) {
    if (Services.window) Services.window->FloatMonitoring();
    m->Teardown();
  }
  ++Rebuilds;
  // Only a fresh start empties the document; on other rebuilds it keeps what it held.
  if (fresh) ResetXml();
  CurrentIndex = best;
  // With no matching module nothing is built, yet the identity is still set, so the image names
  // the device.
  if (score > 0 && CurrentModule()) BuildCurrent(typeCode, options, major, minor);
  Image->SetDeviceIdentity(typeCode, options, major, minor);
}

namespace {

std::string VariantRereadFailure(const std::string& options)
{
  return FormatArgs(VUniModule::Text("VariantRereadFailed", "Obraz paměti nelze přečíst jako variantu %1: konfigurace "
                                                           "nebyla načtena."),
                    {options});
}

} // namespace

// Settles which variant a loaded image belongs to. Returns true if there is nothing to settle, if
// the decision is put off, or if the image was re-read successfully; false means the user
// cancelled or the re-read failed.
bool VUniModule::SettleLoadedVariant()
{
  VPluggedMemoryMap* m = CurrentModule();
  const std::string agreed = m ? m->ImageVariants() : std::string();
  if (agreed.empty()) return true;
  std::string options;
  if (Services.window && Services.window->Unattended()) {
    // Nobody to ask: what the image tells, else what the device tells when it connects.
    if (agreed.size() != 1) {
      // Several variants fit and nobody can choose, so the letters are kept. ToldOptions settles
      // them when a device is about to be written.
      VariantPending = agreed;
      return true;
    }
    options = m->VariantOptions(agreed[0]);
  } else {
    // The user chooses only among the variants the image fits. An empty answer is a cancel and
    // makes the load fail.
    options = m->ChooseOptionsFor(agreed);
    LoadCancelled_ = options.empty();
    if (options.empty()) return false;
  }
  // A re-read that fails leaves every value at the new build's default: the load must not count as done.
  if (AdoptLoadedOptions(options)) return true;
  if (Services.messages)
    Services.messages->AddMessage(VariantRereadFailure(options),
                                  Services.window ? Services.window->ApplicationName() : std::string(), 16);
  return false;
}

// Switches the current module to other options without losing the configuration: the image is
// kept, the options applied, the image put back and then interpreted again. It needs a current
// module, and returns false if the interpretation fails.
bool VUniModule::AdoptLoadedOptions(const std::string& options, bool layOut)
{
  VPluggedMemoryMap* m = CurrentModule();
  // A file's values are laid out whole first: the image its load left can be laid out in part only.
  if (layOut) Image->LayoutSettings(true, false);
  // Image and identity are copied before ApplyOptions, so what is put back cannot be affected by
  // the change of options.
  const VConfigByteArray::Contents loaded = Image->Keep();
  const VConfigByteArray_EEPROMid_ id = Image->Identity();
  m->ApplyOptions(options);
  // What the image holds is read again under the options, so no value keeps what the old ones made of it.
  Image->PutBack(loaded);
  Image->SetDeviceIdentity(id.TypeCode(), options, id.MajorVersion, id.MinorVersion);
  const bool read = Image->Interpret() >= 0;
  Image->UpdateSizeLabels();
  return read;
}

// Corrects the variant after a device was read. It does nothing if the line options already tell
// the variant or the image is empty.
void VUniModule::SettleReadVariant()
{
  VPluggedMemoryMap* m = CurrentModule();
  if (!m || m->VariantOf(LineOptions) || Image->GetUsedLength() == 0) return;
  const std::string agreed = m->ImageVariants();
  const char assumed = m->VariantOf(Image->Identity().OptionText);
  // A re-read is needed only if the assumed variant does not fit. With "A" assumed, an image
  // fitting "AD" stays as it is, and one fitting "D" is read again as D.
  if (agreed.empty() || !assumed || agreed.find(assumed) != std::string::npos) return;
  // The bytes came from the device, so laying the settings out first is switched off; that would
  // write values read under the wrong variant over them.
  if (!AdoptLoadedOptions(m->VariantOptions(agreed[0]), false))
    if (Services.messages)
      Services.messages->AddMessage(VariantRereadFailure(m->VariantOptions(agreed[0])),
                                    Services.window ? Services.window->ApplicationName() : std::string(), 16);
}

namespace {

// "KX9-A or KX9-D" and the like: the model name of each variant letter.
std::string VariantNames(VPluggedMemoryMap& m, uint32_t type, int major, int minor, const std::string& letters,
                         const std::string& orText)
{
  std::string names;
  for (size_t i = 0; i < letters.size(); ++i) {
    bool known = false;
    // The last name is joined by the "or" text and the earlier ones by commas, so three letters
    // give "X, Y or Z" and one letter just its name.
    if (i > 0) names += i + 1 == letters.size() ? " " + orText + " " : ", ";
    names += m.ModelName(type, m.VariantOptions(letters[i]), uint16_t(major << 8 | minor), known);
  }
  return names;
}

} // namespace

// Returns the options to go on with for a connected device. A non-empty refusal tells the caller
// why the configuration must not be written; it is cleared first, so an old reason does not
// linger.
std::string VUniModule::ToldOptions(uint32_t device, const std::string& devOptions, int major, int minor, int source,
                                    std::string& refusal)
{
  refusal.clear();
  int score = 0;
  const int best = BestModule(device, devOptions, major, minor, score);
  // Without an exact match the module's variants say nothing reliable about this device, so its
  // own options pass through.
  if (best < 0 || score < kScoreExact) return devOptions;
  VPluggedMemoryMap& m = *Modules[size_t(best)];
  // A module that gives no options for the default variant has no variants to settle.
  if (m.VariantOptions(0).empty()) return devOptions;
  const VConfigByteArray_EEPROMid_& held = Image->Identity();
  // The held options count only if the module, type and both version numbers agree with the
  // device; otherwise heldVariant stays 0.
  const bool sameVersion = best == CurrentIndex && held.TypeCode() == (device & 0xFFFFFF) &&
                           held.MajorVersion == major && held.MinorVersion == minor;
  const bool writing = source == CreateeepWrite || source == CreateeepUnattendedWrite;
  const char told = m.VariantOf(devOptions);
  const char heldVariant = sameVersion ? m.VariantOf(held.OptionText) : '\0';
  const uint16_t version = uint16_t(major << 8 | minor);
  bool known = false;
  if (sameVersion && writing && !VariantPending.empty()) {
    // The image fits each of these alike: it takes the one the device tells, else (the line tells
    // none) the one its pages assume, as a configuration document keeps its own.
    const char assumed = m.VariantOf(m.VariantOptions(0));
    // With "AD" pending, a device telling D takes D. If it tells nothing, the default is taken
    // when it is among the letters, else the first letter.
    const char taken = told ? told : VariantPending.find(assumed) != std::string::npos ? assumed : VariantPending[0];
    if (VariantPending.find(taken) != std::string::npos) {
      VariantPending.clear();
      if (!AdoptLoadedOptions(m.VariantOptions(taken))) refusal = VariantRereadFailure(m.VariantOptions(taken));
      // The identity now carries the adopted options, so these are returned rather than the
      // device's.
      return held.OptionText;
    }
  }
  // A configuration goes into a device of another variant where it lays out the same image; the
  // pages then follow the variant the device tells.
  if (sameVersion && writing && told && (heldVariant ? !m.SameImage(heldVariant, told) : !VariantPending.empty())) {
    // Reached with letters still pending only if the device's variant is not among them; the
    // message then lists the variants that would have fitted.
    const std::string heldName = VariantPending.empty()
                                     ? m.ModelName(device, held.OptionText, version, known)
                                     : VariantNames(m, device, major, minor, VariantPending, Text("VariantOr", "nebo"));
    refusal = FormatArgs(Text("VariantDiffers", "Konfigurace je pro %1, připojené zařízení je %2. Do zařízení "
                                                "nebylo nic zapsáno: načtěte nebo vytvořte konfiguraci pro jeho "
                                                "variantu, nebo zařízení přečtěte."),
                         {heldName, m.ModelName(device, devOptions, version, known)});
    return devOptions;
  }
  if (told) return devOptions;
  // The line does not tell the variant: the configuration keeps the one its pages assume, and names it.
  return heldVariant ? held.OptionText : m.VariantOptions(0);
}

// An emptied document still needs its "information" element, so it is added at once.
void VUniModule::ResetXml()
{
  Xml->Clear(true);
  Xml->AddChild("information");
}

// Takes a snapshot for PutBackHeld. Both forms are kept because neither is enough alone: the XML
// restores the settings it can express, and the image restores the rest.
VUniModule::HeldConfiguration VUniModule::KeepHeld()
{
  HeldConfiguration held;
  held.index = CurrentIndex;
  const VConfigByteArray_EEPROMid_& id = Image->Identity();
  // The options byte travels in the top byte of the type code, where BuildCurrent looks for it.
  held.typeCode = id.TypeCode() | uint32_t(Image->OptionsByte) << 24;
  held.options = id.OptionText;
  held.major = id.MajorVersion;
  held.minor = id.MinorVersion;
  if (CurrentModule()) {
    try {
      // Also lays the settings out, so the image kept matches them.
      UpdateXml();
      held.xml = Xml->SaveToString();
    } catch (const std::exception& e) {
      // If saving fails, xml stays empty and PutBackHeld restores from the image alone.
      DebugNote(std::string("KeepHeld: ") + e.what());
    }
  }
  // The image must be taken after UpdateXml, which lays the settings out into it.
  held.image = Image->Keep();
  return held;
}

// Rebuilds the module of the snapshot, loads its document, then puts the image back on top.
// Returns false only if that image had to be interpreted and could not be.
bool VUniModule::PutBackHeld(const HeldConfiguration& held)
{
  BuildScope building(BuildCounter);
  LoadingDepthRaise depth;
  if (VPluggedMemoryMap* m = CurrentModule()) {
    if (Services.window) Services.window->FloatMonitoring();
    // Teardown comes before CurrentIndex changes, while CurrentModule still finds the module being
    // replaced.
    m->Teardown();
  }
  ResetXml();
  CurrentIndex = held.index;
  if (VPluggedMemoryMap* m = CurrentModule()) {
    BuildCurrent(held.typeCode, held.options, held.major, held.minor);
    std::string errorText;
    int64_t errorPos = 0;
    if (!held.xml.empty() && Xml->LoadFromString(held.xml, VZelXmlLoadMode::Merge, kXmlUserFile, errorText, errorPos))
      Settings->DoPass(spLoadFromXml);
    m->AfterBuild();
    Settings->RequestAccept();
  } else if (Services.window) {
    // The snapshot had no module, so the window is left without a frame instead of keeping the old
    // one.
    Services.window->AttachFrame(nullptr);
  }
  Image->SetDeviceIdentity(held.typeCode, held.options, held.major, held.minor);
  Image->PutBack(held.image);
  // The settings the document does not hold come back from the image they were laid out into.
  const bool read = !CurrentModule() || !Image->ShowingComplete() || Image->Interpret() >= 0;
  Image->UpdateSizeLabels();
  return read;
}

void VUniModule::SetPagesNew(bool pagesNew)
{
  PagesNew_ = pagesNew;
  if (IMainWindow* w = GetModelServices().mainWindow) w->ShowPagesNew(pagesNew);
}

// Builds the module CurrentIndex points to, which must exist. The caller sets the identity
// afterwards, and fills in values and calls AfterBuild where needed.
void VUniModule::BuildCurrent(uint32_t typeCode, const std::string& options, int major, int minor)
{
  BuildScope building(BuildCounter);
  VPluggedMemoryMap* m = CurrentModule();
  // These are reset before Match and ApplyOptions, so nothing set for the previous module carries
  // over. The memory size is applied only after the module has had its chance to change the
  // default.
  Image->HeaderLength = 0;
  Image->NewLayout = false;
  Image->DefaultMemorySize = 2048;
  m->Match(typeCode, options, uint8_t(major), uint8_t(minor), true);
  m->ApplyOptions(options);
  SetSaved(true);
  SetPagesNew(true);
  m->OptionsChanged();
  // The top byte of the type code is the options byte: 0x0100012A gives 0x01.
  Image->OptionsByte = uint8_t(typeCode >> 24);
  ApplyMemorySize(false, Image->DefaultMemorySize);
  AttachFrame();
}

// Expects a frame that has no parent yet. A missing frame ends the call with a message; one that
// already has a parent is reported but still attached.
void VUniModule::AttachFrame()
{
  VPluggedMemoryMap* m = CurrentModule();
  QObject* frame = m ? m->Frame() : nullptr;
  if (!frame) {
    if (IMainWindow* w = GetModelServices().mainWindow) w->MessageBox("frame.Parent=nil, to by asi nemelo.", "Chyba", MB_OK);
    return;
  }
  if (frame->parent()) {
    if (IMainWindow* w = GetModelServices().mainWindow)
      w->MessageBox("Asi jsi zapomnel zrusit zapis parenta ve frame.Create", "Chyba", MB_OK);
  }
  if (Services.window) Services.window->AttachFrame(frame);
}

// Merges a foreign document into the current configuration in four steps: write the current values
// to the XML, import the stream over them, repair the references of what was kept, and load the
// result back into the settings. It needs a current module.
bool VUniModule::ImportInto(QIODevice& stream, uint32_t typeCode, int major, int minor)
{
  VPluggedMemoryMap* m = CurrentModule();
  // The document holds the configuration's own values first: what the stream lacks keeps them.
  Settings->DoPass(spSaveToXml);
  // The actions and lists it keeps name their users by number, which the stream's table may give
  // to others: they follow their users by name and phone.
  const TKeptUsers kept = MarkKeptRecipients(*Xml);
  std::vector<TLoadProblem> problems;
  bool ok = false;
  {
    LoadProblemScope scope(problems);
    // Problems go to a local list first, because TellNotCarried turns bare element paths into
    // readable lines before they reach the caller's collector.
    ok = m->ImportXml(*Xml, stream, typeCode, uint8_t(major), uint8_t(minor));
  }
  // References are repaired after the import, when the final table of users is known, and before
  // the settings are loaded from the document.
  const std::vector<TDroppedRecipient> dropped = RehomeKeptRecipients(*Xml, kept);
  TellNotCarried(stream, problems, typeCode, major, minor);
  const TPageName pageName = [m](const std::string& element, int name) { return m->PageName(element, name); };
  for (const std::string& line : DroppedRecipientLines(dropped, &VUniModule::Text, pageName))
    ReportLoadProblem(TLoadProblem::lpNotCarried, line, {});
  // The document is loaded back even if ImportXml returned false, so what was merged up to then
  // takes effect; the caller learns of the failure by the return value.
  Settings->DoPass(spLoadFromXml);
  m->AfterBuild();
  // Accepted twice, as a loaded file is: the rules between values that hold once both are accepted
  // then give the configuration the file of it loads as.
  Settings->RequestAccept();
  Settings->RequestAccept();
  return ok;
}

// ---------------------------------------------------------------------------------------------
// New configurations and clearing

std::vector<NewConfigurationItem> VUniModule::BuildNewConfigurationMenu()
{
  // Makes one item for each type an enabled module lists, with its versions, sorted by caption.
  std::vector<NewConfigurationItem> items;
  std::vector<uint32_t> seen;
  for (size_t k = 0; k < Modules.size(); ++k) {
    VPluggedMemoryMap& mk = *Modules[k];
    if (!mk.Enabled) continue;
    for (int ti = 0;; ++ti) {
      const uint32_t t = mk.DeviceType(ti);
      if (t == kNoMoreTypes) break;
      // A type listed by several modules gets a single item, made at its first appearance.
      if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
      seen.push_back(t);
      NewConfigurationItem item;
      bool known = false;
      // A type without versions is named as version 0.
      const int firstVersion = mk.DeviceVersion(t, 0);
      const std::string model =
          mk.ModelName(t, std::string(), uint16_t(firstVersion < 0 ? 0 : firstVersion), known);
      item.caption = model + " (" + TypeBytesText(t) + ")";
      item.tag = t;
      // Versions are collected from this module and the later ones, so a type shared between
      // modules offers the versions of both. In this module the scan starts at the type's own
      // position.
      for (size_t i = k; i < Modules.size(); ++i) {
        VPluggedMemoryMap& mi = *Modules[i];
        for (int idx = i == k ? ti : 0;; ++idx) {
          const uint32_t listed = mi.DeviceType(idx);
          if (listed == kNoMoreTypes) break;
          if (listed != t) continue;
          for (int vi = 0;; ++vi) {
            const int v = mi.DeviceVersion(t, vi);
            if (v == kNoMoreVersions) break;
            // The tag keeps the version packed: 0x020D is major 2 and minor 13, which
            // NewConfigurationClick splits again.
            item.versions.push_back({"V" + DeviceVersionText(v >> 8 & 0xFF, v & 0xFF), uint32_t(v)});
          }
        }
      }
      auto upper = [](std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
      };
      // Inserting before the first greater caption keeps the list sorted without regard to case,
      // and leaves equal captions in the order they were found.
      auto pos = std::find_if(items.begin(), items.end(),
                              [&](const NewConfigurationItem& x) { return upper(x.caption) > upper(item.caption); });
      items.insert(pos, std::move(item));
    }
  }
  return items;
}

void VUniModule::NewConfigurationClick(uint32_t typeCode, uint32_t versionTag)
{
  if (Services.window && !Services.window->ConfirmDiscard()) return;
  // The options are left empty on purpose of the call's rules: an empty text makes the selection
  // ask the module for them.
  Createeep(typeCode, std::string(), int(versionTag >> 8 & 0xFF), int(versionTag & 0xFF), CreateeepNew, nullptr);
}

// When just one module exists, starts a new configuration without the menu. It takes the last type
// that module lists and the last version of that type. Returns false if there is none or the
// selection is cancelled.
bool VUniModule::NewIfSingleModule()
{
  if (Modules.size() != 1) return false;
  VPluggedMemoryMap& m = *Modules[0];
  uint32_t type = kNoMoreTypes;
  for (int i = 0; m.DeviceType(i) != kNoMoreTypes; ++i) type = m.DeviceType(i);
  if (type == kNoMoreTypes) return false;
  int version = kNoMoreVersions;
  for (int i = 0; m.DeviceVersion(type, i) != kNoMoreVersions; ++i) version = m.DeviceVersion(type, i);
  if (version == kNoMoreVersions) return false;
  return Createeep(type, std::string(), version >> 8 & 0xFF, version & 0xFF, CreateeepNew, nullptr) != CreateeepCancel;
}

// Returns the current device to its defaults by tearing its module down and building it again
// under the same identity. If the user declines to discard changes, nothing is touched.
void VUniModule::ClearConfiguration()
{
  BuildScope building(BuildCounter);
  if (Services.window && !Services.window->ConfirmDiscard()) return;
  LoadingDepthRaise depth;
  const VConfigByteArray_EEPROMid_& held = Image->Identity();
  const uint32_t type = held.TypeCode();
  // The identity is copied out first, since it has to survive the teardown and rebuild and is set
  // again at the end.
  const std::string options = held.OptionText;
  const int major = held.MajorVersion, minor = held.MinorVersion;
  const uint8_t optionsByte = Image->OptionsByte;
  if (VPluggedMemoryMap* m = CurrentModule()) {
    if (Services.window) Services.window->FloatMonitoring();
    m->Teardown();
    ResetXml();
    // The steps follow BuildCurrent in the same order, so a change to one usually belongs in the
    // other as well.
    Image->HeaderLength = 0;
    Image->NewLayout = false;
    Image->DefaultMemorySize = 2048;
    // The options byte rides above the type code: an 8-input unit stays one.
    m->Match(type | uint32_t(optionsByte) << 24, options, uint8_t(major), uint8_t(minor), true);
    m->ApplyOptions(options);
    SetSaved(true);
    SetPagesNew(true);
    m->OptionsChanged();
    Image->OptionsByte = optionsByte;
    ApplyMemorySize(false, Image->DefaultMemorySize);
    AttachFrame();
    // No values are loaded in between, so AfterBuild finishes the module on its defaults.
    m->AfterBuild();
  }
  // Without a module this is the only effect: the held identity is set again.
  Image->SetDeviceIdentity(type, options, major, minor);
}
