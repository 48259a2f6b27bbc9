// kx-screenshots FOLDER: review pictures of every page of the frame of each type, version and variant in
// the program's table of device modules (a B5 also fully equipped), and of the main windows, in Czech,
// English and Swedish: FOLDER/<cs|en|sv>/<type>/<nn>-<page>.png and FOLDER/<cs|en|sv>/windows/. Each
// caption too narrow for its text is listed on standard output. Run it under xvfb-run for the desktop's
// fonts; it works on settings folders of its own and leaves the user's alone.
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "analog/VOneAnaInput7.h"
#include "controller/DialRefusal.h"
#include "controller/NotCarried.h"
#include "controller/VUniModule.h"
#include "controller/ui/AppServices.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/NewLayoutMap.h"
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "devices/pages/ui/DevicePageFrame.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "foundation/ui/MessageBoxButtons.h"
#include "model/VSettingVarByteArray.h"
#include "devices/ui/DeviceFrames.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxDialog.h"
#include "protocol/ui/TFormAutodetect.h"
#include "protocol/ui/TFormMonitoring.h"
#include "support/CutTexts.h"
#include "widgets/ui/VZelTerminal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// Boxes are answered with their default button and told on standard error.
class DefaultAnswers : public platform::MessageBoxHandler {
public:
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override
  {
    std::fprintf(stderr, "box \"%s\": %s\n", qPrintable(platform::UiToQString(caption)),
                 qPrintable(platform::UiToQString(text)));
    return platform::DefaultButtonResult(flags);
  }
};

void Settle(int ms = 30)
{
  QElapsedTimer t;
  t.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 10);
  while (t.elapsed() < ms);
}

struct Shooter {
  QString folder;
  int cuts = 0;
  int pictures = 0;

  void Save(QWidget& w, const QString& file)
  {
    Settle();
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!w.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else ++pictures;
  }
  void ListCuts(const QWidget& root, const QString& where)
  {
    for (const std::string& cut : kxtest::CutTexts(root)) {
      std::printf("%s: cut %s\n", qPrintable(where), cut.c_str());
      ++cuts;
    }
  }
  // The whole screen: windows over one another as the user sees them (under xvfb-run).
  void SaveScreen(const QString& file)
  {
    Settle(200);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else ++pictures;
  }
  // Every shown tab of `tabs` (and of the tab widgets on its pages) as `prefix`nn-name.png.
  void EveryTab(QWidget& window, QTabWidget& tabs, const QString& prefix)
  {
    int n = 0;
    for (int i = 0; i < tabs.count(); ++i) {
      if (!tabs.isTabVisible(i)) continue;
      tabs.setCurrentIndex(i);
      Settle();
      const QString page = QString("%1%2-%3").arg(prefix).arg(++n, 2, 10, QChar('0')).arg(tabs.widget(i)->objectName());
      Save(window, page + ".png");
      ListCuts(*tabs.widget(i), page);
      for (QTabWidget* inner : tabs.widget(i)->findChildren<QTabWidget*>()) {
        if (!inner->isVisible() || inner->count() < 2 || inner == &tabs) continue;
        const int was = inner->currentIndex();
        for (int k = 0; k < inner->count(); ++k) {
          if (!inner->isTabVisible(k) || k == was) continue;
          inner->setCurrentIndex(k);
          Save(window, QString("%1-%2-%3.png").arg(page, inner->objectName(), inner->widget(k)->objectName()));
        }
        inner->setCurrentIndex(was);
      }
    }
  }
};

QString TypeFolder(const DeviceTypeRow& row, const std::string& equipment)
{
  QString name = QString::asprintf("%02X-%02X-%02X_%d.%02d", unsigned(row.type >> 16 & 0xFF), unsigned(row.type >> 8 & 0xFF),
                                   unsigned(row.type & 0xFF), row.version >> 8, row.version & 0xFF);
  if (!row.variant.empty()) name += "_" + QString::fromStdString(row.variant);
  if (!equipment.empty()) name += "_" + QString::fromStdString(equipment);
  return name;
}

void ChooseLanguage(TFormMain& form, const char* name)
{
  QComboBox* languages = form.OptionsWindow().ComboLanguage;
  const int index = languages->findText(QString::fromUtf8(name));
  if (index < 0) std::fprintf(stderr, "no language %s\n", name);
  languages->setCurrentIndex(index);
  Settle(50);
}

// The main windows, shown one by one beside the main window.
void ShootWindows(TFormMain& form, DeviceDialogs& dialogs, Shooter& s, const QString& dir)
{
  s.Save(form, dir + "/main.png");
  // A window with pages is shot page by page.
  const auto shoot = [&](QWidget& w, const char* name) {
    if (auto* tabs = w.findChild<QTabWidget*>()) s.EveryTab(w, *tabs, dir + "/" + name + "-");
    else s.Save(w, dir + "/" + name + ".png");
    s.ListCuts(w, dir + "/" + name);
  };
  const auto one = [&](QWidget& w, const char* name) {
    w.show();
    shoot(w, name);
    w.hide();
  };
  one(form.OptionsWindow(), "options");
  one(form.AboutWindow(), "about");
  one(form.AutodetectWindow(), "autodetect");
  form.MessageWindow().AddMessage(platform::QStringToUi(QStringLiteral("Ukázková zpráva")), "KX Init", 0);
  one(form.MessageWindow(), "messages");
  // A notice, then a Save As dialog opened after it: the notice waits behind the dialog and comes back.
  form.MessageWindow().AddMessage(VUniModule::Text("EepWriteOK", ""), "KX Init", 64);
  {
    // The program's own save dialog, with the language's words.
    platform::FileDialog kind(platform::FileDialog::Kind::Save);
    kind.InitialDir = QDir::homePath();
    const std::unique_ptr<QFileDialog> save(kind.Make(&form));
    save->open();
    Settle(300);
    s.SaveScreen(dir + "/notice-save-as.png");
    save->reject();
    s.SaveScreen(dir + "/notice-after-save-as.png");
    // The sample message shot before waits under the notice: neither may stand in later pictures.
    Settle();
    for (int i = 0; i < 10 && (form.MessageWindow().isVisible() || form.MessageWindow().QueueLength() > 0); ++i)
      form.MessageWindow().BtnOkClick();
  }
  {
    // A save the system refuses: the box as the user sees it, shot while it waits for its answer.
    platform::MessageBoxDialog real;
    real.ButtonTextUtf8 = LanguageButtonTextUtf8;
    platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(&real);
    QTimer::singleShot(400, &form, [&s, dir] {
      s.SaveScreen(dir + "/save-failure.png");
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    form.SaveConfigFile(QStringLiteral("/sys/kx-screenshot.xml"));
    platform::SetMessageBoxHandler(previous);
  }
  if (VZelTerminalForm* terminal = form.Terminal().Form()) one(*terminal, "terminal");
  TFormMonitoring& monitoring = form.MonitoringWindow();
  if (monitoring.isWindow()) one(monitoring, "monitoring");
  TFormB5__12__F0opts b5;
  b5.Init(true, 'A', "");
  one(b5, "b5-options");
  // The analog dialogs on an A4-D3-81's first input and output.
  form.SetSaved(true);
  form.GetController()->Createeep(0xA4D381, "", 2, 0, CreateeepNew, nullptr);
  Settle();
  if (auto* map = dynamic_cast<VNewLayoutMap*>(form.GetController()->CurrentModule())) {
    if (VOneAnaInput7* in = map->AnalogInput(0)) {
      dialogs.AnalogInput->ShowInput(in);
      shoot(*dialogs.AnalogInput, "analog-input");
      dialogs.AnalogInput->hide();
    }
    if (VOneAnaOutput7* out = map->AnalogOutput(0)) {
      dialogs.AnalogOutput->ShowOutput(out);
      shoot(*dialogs.AnalogOutput, "analog-output");
      dialogs.AnalogOutput->hide();
    }
  }
  // A KX9-T's built-in temperature input: a table whose values have decimals.
  form.SetSaved(true);
  form.GetController()->Createeep(0xB512F0, "-T", 3, 0, CreateeepNew, nullptr);
  Settle();
  if (auto* map = dynamic_cast<VNewLayoutMap*>(form.GetController()->CurrentModule())) {
    for (int n = 0; n < 24; ++n) {
      VOneAnaInput7* in = map->AnalogInput(n);
      if (!in || in->FixedKind != 7) continue;
      dialogs.AnalogInput->ShowInput(in);
      shoot(*dialogs.AnalogInput, "analog-input-temperature");
      dialogs.AnalogInput->hide();
      break;
    }
  }
  // The live values taken off their page, where they open beside the main window.
  if (!monitoring.isWindow() && monitoring.BtnUndock->isEnabled()) {
    monitoring.BtnUndockClick();
    s.SaveScreen(dir + "/monitoring-undocked.png");
    monitoring.BtnDockBackClick();
  }
}

// The list a B5 2.01 with names on every input and output leaves behind in an A4-D3-80, as the
// message window shows it.
void ShootNotCarried(TFormMain& form, Shooter& s, const QString& dir)
{
  VUniModule& controller = *form.GetController();
  form.SetSaved(true);
  controller.Createeep(0xB512F0, "-A", 2, 1, CreateeepNew, nullptr);
  Settle();
  auto* map = dynamic_cast<VNewLayoutMap*>(controller.CurrentModule());
  if (!map) return;
  controller.UpdateXml();
  const std::string untouched = controller.GetXml().SaveToString();
  for (int n = 1; n < 24; ++n)
    if (VOneAnaInput7* in = map->AnalogInput(n)) in->NameSetting.SetValue(std::to_string(n).insert(0, 1, 'T'));
  for (int n = 0; n < 8; ++n)
    if (VA4DigOutput* out = map->DigitalOutput(n)) out->Texts[0]->SetValue("OUT" + std::to_string(n + 1));
  controller.SettingsRoot()->RequestAccept();
  controller.UpdateXml();
  std::unique_ptr<VZelXmlNode> source = VZelXmlNode::CreateDocument("EEPROMmap");
  std::unique_ptr<VZelXmlNode> defaults = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t at = 0;
  source->LoadFromString(controller.GetXml().SaveToString(), VZelXmlLoadMode::Rebuild, 0, error, at);
  defaults->LoadFromString(untouched, VZelXmlLoadMode::Rebuild, 0, error, at);
  // What the A4 has no place for.
  std::vector<std::string> paths;
  for (const char* name : {"1", "2", "32", "33", "34", "35", "64", "65", "66", "67", "68", "69", "70", "71", "72",
                           "73", "74", "75"})
    paths.push_back(std::string("configuration/AnalogInputs/AnalogInput[name=") + name + "]");
  for (int n = 5; n <= 8; ++n) paths.push_back("configuration/DigitalOutputs/DigitalOutput[name=" + std::to_string(n) + "]");
  // A user's rights to inputs and an output the A4 lacks.
  if (VZelXmlNode* users = source->FindPath("configuration/UserList", false)) {
    users->SetKeyAttribute("id");
    users->AddChild("User id=\"0\" name=\"Jan\" phone=\"+420777000111\" prefix=\"\" code=\"5555\" prozvoneni=\"$02\"");
    for (const char* item : {"AnalogInputs/AnalogInput[name=1]", "AnalogInputs/AnalogInput[name=2]",
                             "DigitalInputs/DigitalInput[name=9]", "DigitalOutputs/DigitalOutput[name=5]"})
      paths.push_back(std::string("configuration/UserList/User[id=0]|configuration/") + item);
    paths.push_back("configuration/UserList/User[id=0]|CallPulse");
  }
  std::string text = VUniModule::Text("TransferProblems", "");
  const TPageName pageName = [map](const std::string& element, int name) { return map->PageName(element, name); };
  for (const std::string& line : NotCarriedLines(*source, defaults.get(), paths, &VUniModule::Text, pageName))
    text += "\n" + line;
  while (form.MessageWindow().QueueLength() > 0) form.MessageWindow().BtnOkClick();
  form.MessageWindow().AddMessage(text, "KX Init", platform::MB_ICONWARNING);
  form.MessageWindow().show();
  s.Save(form.MessageWindow(), dir + "/not-carried.png");
  form.MessageWindow().BtnOkClick();
  // A list longer than the window: it scrolls.
  std::string longer = text;
  for (int copy = 2; copy <= 3; ++copy) longer += text.substr(text.find('\n'));
  form.MessageWindow().AddMessage(longer, "KX Init", platform::MB_ICONWARNING);
  s.Save(form.MessageWindow(), dir + "/not-carried-long.png");
  form.MessageWindow().BtnOkClick();
  form.MessageWindow().hide();
}

// A box as the user sees it, shot while it waits for its answer, then closed (Cancel or Escape).
void ShootBox(QWidget& over, Shooter& s, const QString& file, const std::function<void()>& open)
{
  platform::MessageBoxDialog real;
  real.ButtonTextUtf8 = LanguageButtonTextUtf8;
  platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(&real);
  QTimer::singleShot(400, &over, [&s, file] {
    s.SaveScreen(file);
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  open();
  platform::SetMessageBoxHandler(previous);
}

// Types into a field as a user does, key by key, and leaves it with Tab.
void TypeInto(QLineEdit& edit, const QString& text)
{
  edit.setFocus();
  edit.selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(&edit, &erase);
  for (const QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&edit, &key);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&edit, &enter);
  // Unselected and left, so the picture shows the text's own colour.
  edit.deselect();
  edit.clearFocus();
  Settle();
}

// The texts of the stations, the save and dial questions, the dial refusals and the international
// prefix, with letters of every language and outside the code pages, and a report of each language.
void ShootTextsOfAUser(TFormMain& form, Shooter& s, const QString& dir)
{
  TFormOptions& options = form.OptionsWindow();
  options.show();
  for (const char* name : {"Čerpadla Ďáblice", "Studna č. 3 💧", "åsa Ťava"}) {
    options.BtnViaAddClick();
    options.EditStationName->setText(QString::fromUtf8(name));
  }
  s.Save(options, dir + "/options-stations.png");
  s.ListCuts(options, dir + "/options-stations");
  options.BtnCancelClick();
  form.SetSaved(true);
  VUniModule& controller = *form.GetController();
  controller.Createeep(0x01DA02, "", 2, 0, CreateeepNew, nullptr);
  Settle();
  form.SetSaved(false);
  ShootBox(form, s, dir + "/question-save-to-a-file.png", [&form] { form.ConfirmDiscard(); });
  ShootBox(form, s, dir + "/question-dial.png", [] {
    platform::MessageBox(FormatArgs(VUniModule::Text("DoYouWantCall", ""), {std::string("777;1")}), "KX Init",
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  });
  std::string dial;
  while (form.MessageWindow().QueueLength() > 0) form.MessageWindow().BtnOkClick();
  for (const std::string& given : {std::string("777;1"), std::string(" "), platform::Utf8ToUi("12a4 \x1b č 💧")}) {
    form.MessageWindow().AddMessage(DialRefusal(given, false, dial), "KX Init", platform::MB_ICONERROR);
    form.MessageWindow().AddMessage(DialRefusal(given, true, dial), "KX Init", platform::MB_ICONERROR);
  }
  form.MessageWindow().show();
  for (int n = 1; form.MessageWindow().isVisible() && n <= 6; ++n) {
    s.Save(form.MessageWindow(), dir + QString("/dial-refusal-%1.png").arg(n));
    form.MessageWindow().BtnOkClick();
  }
  form.MessageWindow().hide();
  // The prefix as typed: refused ones red, taken ones black.
  auto* prefix = form.findChild<QLineEdit*>("EditInternationalPrefix");
  auto* frame = form.findChild<DevicePageFrame*>();
  auto* pages = frame ? frame->findChild<TDevicePageControl*>() : nullptr;
  if (prefix && pages) {
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(prefix)) pages->setCurrentIndex(i);
    for (const char* typed : {"+420", "00420", "+4a2", "+1234567890", ""}) {
      TypeInto(*prefix, QString::fromUtf8(typed));
      s.Save(form, dir + "/prefix-" + (*typed ? QString::fromUtf8(typed) : QString("empty")) + ".png");
    }
    TypeInto(*prefix, "+420");
  } else {
    std::fprintf(stderr, "%s: no international prefix field\n", qPrintable(dir));
  }
  // Reports whose numbers have decimals, in the language of the window.
  for (const auto& [type, major] : {std::pair{0xA4D380u, 2}, {0x01DA01u, 1}}) {
    form.SetSaved(true);
    controller.Createeep(type, "", major, type == 0x01DA01u ? 8 : 0, CreateeepNew, nullptr);
    Settle();
    form.SaveReport(dir + QString("/report-%1.html").arg(type, 6, 16, QChar('0')));
  }
  form.SetSaved(true);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: kx-screenshots FOLDER\n");
    return 2;
  }
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", (settings.path() + "/user").toUtf8());
  qputenv("XDG_CONFIG_DIRS", (settings.path() + "/machine").toUtf8());
  qputenv("XDG_DATA_HOME", (settings.path() + "/data").toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName("KX Init");
  Shooter shooter;
  shooter.folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  DefaultAnswers answers;
  platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(&answers);
  int status = 0;
  {
    // The B5 options dialog answers for the row being shot.
    char variant = 'A';
    std::string expansion;
    AppServices services;
    DeviceFrameFactories frames = ProgramDeviceFrames(services);
    frames.b5Options = [&variant, &expansion](bool, char, const std::string&, b5::TB5OptsResult& r) {
      r.VariantLetter = variant;
      r.ExpansionText = expansion;
      return b5::kModalOk;
    };
    TFormMain form({}, DeviceModuleClasses(frames), &services);
    DeviceDialogs dialogs(services);
    form.resize(1000, 700);
    form.show();
    for (int waited = 0; !form.IsRunning() && waited < 500; ++waited) Settle(10);
    for (const auto& [name, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
      ChooseLanguage(form, name);
      const QString languageDir = shooter.folder + "/" + code;
      // KX_SCREENSHOTS_WINDOWS=1: the main windows only, for a quick look.
      const bool windowsOnly = qEnvironmentVariable("KX_SCREENSHOTS_WINDOWS") == QLatin1String("1");
      for (const DeviceModuleEntry& module : DeviceModuleTable())
        for (const DeviceTypeRow& row : module.rows) {
          if (windowsOnly) break;
          const bool b5 = std::string(module.name).rfind("B5", 0) == 0 && !row.variant.empty();
          std::vector<std::string> equipments{""};
          if (b5) equipments.push_back(row.version >= 0x0300 ? "EXP" : "7A");
          for (const std::string& equipment : equipments) {
            variant = row.variant.empty() ? 'A' : row.variant[0];
            expansion = equipment;
            form.SetSaved(true);
            // The B5 asks its options as File > New does; the other variants are in the type and options.
            form.GetController()->Createeep(row.type, b5 ? std::string() : row.options, row.version >> 8,
                                            row.version & 0xFF, CreateeepNew, nullptr);
            Settle();
            auto* frame = form.findChild<DevicePageFrame*>();
            auto* pages = frame ? frame->findChild<TDevicePageControl*>() : nullptr;
            const QString typeDir = languageDir + "/" + TypeFolder(row, equipment);
            if (!pages) {
              std::fprintf(stderr, "%s: no pages\n", qPrintable(typeDir));
              status = 1;
              continue;
            }
            shooter.EveryTab(form, *pages, typeDir + "/");
          }
        }
      ShootWindows(form, dialogs, shooter, languageDir + "/windows");
      ShootNotCarried(form, shooter, languageDir + "/windows");
      ShootTextsOfAUser(form, shooter, languageDir + "/windows");
    }
    ChooseLanguage(form, "Čeština");
    form.SetSaved(true);
  }
  platform::SetMessageBoxHandler(previous);
  std::printf("%d pictures in %s, %d cut captions\n", shooter.pictures, qPrintable(shooter.folder), shooter.cuts);
  return status;
}
