// Folders and names the user gave keep every letter whatever the language chosen since: a
// configuration opened in one language, edited after a switch to another and saved with "Yes" goes
// into the user's own file, and the settings remember that file and the report folder as they are.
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
#include <QDesktopServices>
#include <QDir>
#include <QFile>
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

struct SwitchCase {
  const char* name;
  const char* from;
  const char* to;
  bool commandLine; // opened from the command line, else with File > Open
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
  const QString folder = dir.filePath(QString::fromUtf8("Čech Åsa Ťava"));
  const QString file = folder + QString::fromUtf8("/pumpa č 💧.xml");
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    // An earlier session in the first language saved the configuration and a report there.
    auto before = Make({});
    ChooseLanguage(*before, c.from);
    before->GetController()->NewConfigurationClick(kType, 0x0501);
    static_cast<TestModule&>(*before->GetController()->Module(0)).Station->SetValue("PUMP");
    before->GetController()->SettingsRoot()->RequestAccept();
    ASSERT_TRUE(before->SaveConfigFile(file));
    ASSERT_TRUE(before->SaveReport(folder + "/report.html"));
    ASSERT_TRUE(before->EndSession(20000));
  }
  ASSERT_EQ(Entries(dir.path()), QStringList{QString::fromUtf8("Čech Åsa Ťava")});
  const QStringList files = Entries(folder);

  std::vector<std::string> params;
  if (c.commandLine) params.push_back(platform::QStringToUiAnyPage(file));
  auto form = Make(params);
  if (!c.commandLine) {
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
  EXPECT_EQ(Entries(dir.path()), QStringList{QString::fromUtf8("Čech Åsa Ťava")});
  EXPECT_EQ(Entries(folder), files);
  // The settings as the next start reads them.
  const auto remembered = [&](const char* name) {
    return platform::UiToQString(form->AppInfo().ReadString("Options\\Project", name, "")).toStdString();
  };
  EXPECT_EQ(remembered("ConfigFile"), file.toStdString());
  EXPECT_EQ(remembered("DirectoryReport"), folder.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Switch, MainWindowLanguagePaths,
                         ::testing::Values(SwitchCase{"CzechToSwedish", "Čeština", "Svenska", true},
                                           SwitchCase{"SwedishToCzech", "Svenska", "Čeština", false},
                                           SwitchCase{"CzechToEnglish", "Čeština", "English", false}),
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

} // namespace
} // namespace kxtest

#include "MainWindowLanguagePathsTest.moc"
