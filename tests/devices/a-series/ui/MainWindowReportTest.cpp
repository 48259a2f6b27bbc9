// The main window's report command for an A4 configuration, end to end: the real save dialog, the
// page written beside the configuration and handed to the desktop's handler.
#include "ProgramWindow.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormOptions.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "lists/ui/ListDialogs.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using kxtest::RunUntil;

// Takes what the program hands to the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT
public:
  OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
  std::vector<QUrl> urls;
public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

std::string ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(MainWindowReport, TheCommandWritesThePageBesideTheConfigurationAndOpensIt)
{
  QTemporaryDir dir;
  const QString configuration = dir.filePath("pump.xml");
  ASSERT_TRUE(QFile::copy(kxtest::SampleA4D380(), configuration));
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  // With an A4-D3-80 held, the sample of the same type loads without a question.
  form.GetController()->NewConfigurationClick(0xA4D380, 0x0200);
  ASSERT_TRUE(form.LoadConfigFile(configuration, true));

  OpenedUrls opened;
  QString proposed;
  const QString report = QFileInfo(configuration).absolutePath() + "/PUMP STATION 1.html";
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    if (!dialog) return;
    answer.stop();
    proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    dialog->selectFile(report);
    static_cast<QDialog*>(dialog)->accept();
  });
  answer.start(10);
  form.MenuSaveReportClick();

  // The module proposes the station name.
  EXPECT_EQ(proposed, "PUMP STATION 1.html");
  const std::string page = ReadFile(report);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.rfind("<!doctype html", 0), 0u);
  EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
  EXPECT_NE(page.find("PUMP STATION 1"), std::string::npos);
  EXPECT_NE(page.find(">DOOR<"), std::string::npos);
  // The user's access code of the sample is not on the page.
  EXPECT_EQ(page.find("5555"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(report));
  EXPECT_TRUE(program.boxes.shown.empty());
}

TEST(MainWindowReport, AFolderThatCannotBeWrittenKeepsNothingAndSaysWhy)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  form.GetController()->NewConfigurationClick(0xA4D381, 0x0200);
  OpenedUrls opened;
  program.boxes.Expect("", 0);
  EXPECT_FALSE(form.SaveReport(QStringLiteral("/nonexistent-folder/report.html")));
  EXPECT_TRUE(opened.urls.empty());
  EXPECT_FALSE(QFile::exists("/nonexistent-folder/report.html"));
}

TEST(MainWindowReport, AnUnattendedRunWritesButNeverOpens)
{
  QTemporaryDir dir;
  // The run ends at once (its file is missing); the window and its controller stay until freed.
  kxtest::ProgramWindow program({"/WRITE=" + dir.filePath("missing.xml").toStdString()});
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning() || form.IsClosed(); }, 5000));
  ASSERT_TRUE(form.Unattended());
  form.GetController()->NewConfigurationClick(0xA4D380, 0x0200);
  OpenedUrls opened;
  const QString report = dir.filePath("report.html");
  EXPECT_TRUE(form.SaveReport(report));
  EXPECT_TRUE(QFile::exists(report));
  EXPECT_TRUE(opened.urls.empty());
}

// Numbers on the page follow the language chosen after the configuration was made, the conversion
// table of a fixed-kind input included.
TEST(MainWindowReport, NumbersFollowTheLanguageChosenAfterTheConfigurationWasMade)
{
  QTemporaryDir dir;
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  form.SetSaved(true);
  form.GetController()->Createeep(0xB512F0, "-T", 3, 0, CreateeepNew, nullptr);
  const auto page = [&](const char* language) {
    QComboBox* languages = form.OptionsWindow().ComboLanguage;
    languages->setCurrentIndex(languages->findText(QString::fromUtf8(language)));
    const QString report = dir.filePath(QString::number(languages->currentIndex()) + ".html");
    EXPECT_TRUE(form.SaveReport(report));
    return ReadFile(report);
  };
  const std::string english = page("English");
  EXPECT_NE(english.find("-50.0 °C"), std::string::npos);
  const std::string czech = page("Čeština");
  EXPECT_NE(czech.find("-50,0 °C"), std::string::npos);
  EXPECT_EQ(czech.find("-50.0 °C"), std::string::npos);
}

} // namespace

#include "MainWindowReportTest.moc"
