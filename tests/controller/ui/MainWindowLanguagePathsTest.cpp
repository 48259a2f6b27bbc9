// Folders and names the user gave keep every letter whatever the language chosen since: a
// configuration opened in one language, edited after a switch to another and saved with "Yes" goes
// into the user's own file, and the settings remember that file and the report folder as they are.
// So too for names in decomposed form ("C" and a combining caron, as a Mac or a zip archive writes
// them): every save lands on the user's own bytes, never on a composed look-alike beside them.
#include "MainWindowRig.h"
#include "controller/ControllerFakes.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormOptions.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "support/LanguageState.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace kxtest {
namespace {

// Takes what the desktop would open (the report), so no browser starts.
class ReportUrlSink : public QObject {
  Q_OBJECT
public:
  ReportUrlSink() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~ReportUrlSink() override { QDesktopServices::unsetUrlHandler("file"); }
public slots:
  void Open(const QUrl&) {}
};

// The language chosen in Settings and kept with OK, as a user does.
void ChooseLanguage(TFormMain& form, const char* name)
{
  TFormOptions& options = form.OptionsWindow();
  options.show();
  const int index = options.ComboLanguage->findText(QString::fromUtf8(name));
  ASSERT_GE(index, 0) << name;
  options.ComboLanguage->setCurrentIndex(index);
  options.BtnOKClick();
}

// Answers the next file dialog of `form` with `path`.
void ChooseInNextFileDialog(QWidget* form, const QString& path)
{
  auto* timer = new QTimer(form);
  QObject::connect(timer, &QTimer::timeout, form, [form, timer, path] {
    auto* d = form->findChild<QFileDialog*>();
    if (!d || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    d->selectFile(path);
    QMetaObject::invokeMethod(d, [d] { static_cast<QDialog*>(d)->accept(); }, Qt::QueuedConnection);
  });
  timer->start(5);
}

QStringList Entries(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

enum class OpenedFrom { CommandLine, FileOpen, Settings };

struct SwitchCase {
  const char* name;
  const char* from;
  const char* to;
  OpenedFrom opened;
  bool folderDecomposed = false;
  bool fileDecomposed = false;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class MainWindowLanguagePaths : public MainWindow, public ::testing::WithParamInterface<SwitchCase> {
protected:
  LanguageState state;
  ReportUrlSink urls;
};

TEST_P(MainWindowLanguagePaths, ASaveAfterTheSwitchGoesIntoTheUsersOwnFile)
{
  const SwitchCase& c = GetParam();
  const auto form_ = [](const char* utf8, bool decomposed) {
    const QString name = QString::fromUtf8(utf8);
    return decomposed ? name.normalized(QString::NormalizationForm_D) : name;
  };
  const QString folderName = form_("Čech Åsa Ťava", c.folderDecomposed);
  const QString folder = dir.filePath(folderName);
  const QString file = folder + "/" + form_("pumpa č 💧.xml", c.fileDecomposed);
  const QString eep = folder + "/" + form_("pumpa č 💧.eep", c.fileDecomposed);
  const QString report = folder + "/" + form_("protokol č.html", c.fileDecomposed);
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    // An earlier session in the first language saved the configuration, its raw image and a report there.
    auto before = Make({});
    ChooseLanguage(*before, c.from);
    before->GetController()->NewConfigurationClick(kType, 0x0501);
    static_cast<TestModule&>(*before->GetController()->Module(0)).Station->SetValue("PUMP");
    before->GetController()->SettingsRoot()->RequestAccept();
    ChooseInNextFileDialog(before.get(), eep);
    ASSERT_TRUE(before->SaveConfigAs());
    ASSERT_TRUE(before->SaveConfigFile(file));
    ChooseInNextFileDialog(before.get(), report);
    before->MenuSaveReportClick();
    ASSERT_TRUE(before->EndSession(20000));
  }
  ASSERT_EQ(Entries(dir.path()), QStringList{folderName});
  const QStringList files = Entries(folder);
  for (const QString& given : {file, eep, report})
    EXPECT_TRUE(files.contains(QFileInfo(given).fileName())) << given.toStdString() << " not in " << files.join(" | ").toStdString();

  std::vector<std::string> params;
  if (c.opened == OpenedFrom::CommandLine) params.push_back(platform::QStringToUiAnyPage(file));
  auto form = Make(params);
  if (c.opened == OpenedFrom::FileOpen) {
    ChooseInNextFileDialog(form.get(), file);
    form->MenuFileLoadDevCfgClick();
  }
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  ASSERT_EQ(module.Station->GetBytes(), "PUMP");
  ASSERT_EQ(form->FileOwner().OwnFile(), file);

  ChooseLanguage(*form, c.to);
  EXPECT_EQ(form->FileOwner().OwnFile(), file);
  EXPECT_EQ(form->ReportFolder(), folder);
  module.Station->SetValue("PUMPS");
  form->GetController()->SettingsRoot()->RequestAccept();
  form->SetSaved(false);
  // The question names the user's file, every letter, in the language of now.
  boxes.Expect(VUniModule::Text("CfgChanged", "") + "\n" + platform::QStringToUi(file) + "?", platform::IDYES);
  ASSERT_TRUE(form->EndSession(20000));

  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("PUMPS"));
  EXPECT_EQ(Entries(dir.path()), QStringList{folderName});
  EXPECT_EQ(Entries(folder), files);
  // The settings as the next start reads them.
  const auto remembered = [&](const char* name) {
    return form->AppInfo().ReadText("Options\\Project", name, "").toStdString();
  };
  EXPECT_EQ(remembered("ConfigFile"), file.toStdString());
  EXPECT_EQ(remembered("DirectoryReport"), folder.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Switch, MainWindowLanguagePaths,
                         ::testing::Values(SwitchCase{"CzechToSwedish", "Čeština", "Svenska", OpenedFrom::CommandLine},
                                           SwitchCase{"SwedishToCzech", "Svenska", "Čeština", OpenedFrom::FileOpen},
                                           SwitchCase{"CzechToEnglish", "Čeština", "English", OpenedFrom::FileOpen},
                                           SwitchCase{"DecomposedFolderFromTheCommandLine", "Čeština", "Svenska",
                                                      OpenedFrom::CommandLine, true, false},
                                           SwitchCase{"DecomposedFileWithFileOpen", "Svenska", "Čeština",
                                                      OpenedFrom::FileOpen, false, true},
                                           SwitchCase{"DecomposedBothFromTheSettings", "Čeština", "English",
                                                      OpenedFrom::Settings, true, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The names the Settings station list shows.
QStringList StationsShown(TFormOptions& options)
{
  QStringList shown;
  for (int row = 0; row < options.VSTStations->model()->rowCount(); ++row)
    shown << options.VSTStations->model()->index(row, 0).data().toString();
  return shown;
}

// The Settings station list shows the names as typed, in every language and after a restart.
TEST_F(MainWindow, TheStationListShowsNamesAsTyped)
{
  LanguageState state;
  const QStringList names = {QString::fromUtf8("Studna č. 3"), QString::fromUtf8("åsa Ťava")};
  {
    auto form = Make({});
    TFormOptions& options = form->OptionsWindow();
    options.show();
    for (const QString& name : names) {
      options.BtnViaAddClick();
      options.EditStationName->setText(name);
    }
    options.BtnOKClick();
    for (const char* language : {"Čeština", "Svenska", "English"}) {
      ChooseLanguage(*form, language);
      options.show();
      const QStringList shown = StationsShown(options);
      for (const QString& name : names)
        EXPECT_TRUE(shown.contains(name)) << language << ": " << shown.join(" | ").toStdString();
      options.BtnOKClick();
    }
    ChooseLanguage(*form, "Čeština");
    ASSERT_TRUE(form->EndSession(20000));
  }
  auto again = Make({});
  again->OptionsWindow().show();
  const QStringList shown = StationsShown(again->OptionsWindow());
  for (const QString& name : names) EXPECT_TRUE(shown.contains(name)) << shown.join(" | ").toStdString();
}

// Review pictures of the Settings station list with accents over capitals, in each language.
class StationListScreenshots : public MainWindow {};

TEST_F(StationListScreenshots, AccentsOverCapitals)
{
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (shots.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  LanguageState state;
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  options.show();
  for (const char* name : {"Å Č Ö", "Ťava Ďáblice", "ÉÍÓÚ Ž"}) {
    options.BtnViaAddClick();
    options.EditStationName->setText(QString::fromUtf8(name));
  }
  options.BtnOKClick();
  for (const char* language : {"Čeština", "Svenska", "English"}) {
    ChooseLanguage(*form, language);
    options.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(options.grab().save(QDir(shots).filePath(QString("settings-stations-%1.png").arg(QString::fromUtf8(language).left(2)))));
    options.BtnOKClick();
  }
  ASSERT_TRUE(form->EndSession(20000));
}

} // namespace
} // namespace kxtest

#include "MainWindowLanguagePathsTest.moc"
