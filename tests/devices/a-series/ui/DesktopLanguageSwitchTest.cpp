// The program on a real X desktop (the CTest entry "desktop_language_switch" starts one), driven by
// its own controls: a configuration opened from a folder and a file named with letters of several
// languages in the Czech window, Settings > Language: Svenska > OK, one letter typed into the station
// name, File > Exit, "Ja": the edit goes into the user's own file and nowhere else. Offscreen the
// suite skips.
#include "ProgramWindow.h"
#include "controller/ui/TFormOptions.h"
#include "foundation/ui/VZelAppInfo.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/MessageBoxDialog.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using kxtest::RunUntil;

bool OnAnXDesktop()
{
  if (QGuiApplication::platformName() != "xcb") return false;
  QProcess xprop;
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
}

bool Shown(const QWidget& w) { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); }

TEST(DesktopLanguageSwitch, ASaveAfterTheSwitchGoesIntoTheUsersOwnFile)
{
  if (!OnAnXDesktop()) GTEST_SKIP() << "needs an X desktop with a window manager (ctest -R desktop_language_switch)";
  QTemporaryDir dir;
  const QString folder = dir.filePath(QString::fromUtf8("Čech Åsa Ťava"));
  const QString file = folder + QString::fromUtf8("/pumpa č 💧.xml");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(kxtest::SampleA4D380(), file));
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

  // The entry runs it on a Czech desktop (LANG): the window speaks Czech until a language is chosen.
  platform::MessageBoxDialog boxes;
  kxtest::ProgramWindow program({platform::QStringToUiAnyPage(file)});
  platform::MessageBoxHandler* responder = platform::SetMessageBoxHandler(&boxes);
  TFormMain& main = program.form;
  ASSERT_TRUE(RunUntil([&] { return main.IsRunning() && Shown(main); }, 10000));
  ASSERT_EQ(main.FileOwner().OwnFile(), file);
  ASSERT_EQ(platform::UiCodePage(), 1250);

  // The first start's Settings: Svenska, OK.
  TFormOptions& options = main.OptionsWindow();
  ASSERT_TRUE(RunUntil([&] { return Shown(options); }, 10000));
  QComboBox* languages = options.ComboLanguage;
  const int svenska = languages->findText("Svenska");
  ASSERT_GE(svenska, 0);
  languages->setFocus();
  for (int tries = 0; languages->currentIndex() != svenska && tries < 8; ++tries)
    QTest::keyClick(languages, languages->currentIndex() < svenska ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(languages->currentIndex(), svenska);
  QTest::mouseClick(options.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return !options.isVisible(); }, 5000));

  // One letter more in the station name.
  TFrameKXA7* frame = TFrameKXA7::CurrentFrameKXA7;
  ASSERT_TRUE(frame);
  for (QWidget* w = frame->EditStationName; w; w = w->parentWidget())
    if (frame->PageControlKXA7->indexOf(w) >= 0) frame->PageControlKXA7->setCurrentWidget(w);
  main.activateWindow();
  QLineEdit* station = frame->EditStationName;
  station->setFocus();
  station->end(false);
  QTest::keyClicks(station, "S");
  QTest::keyClick(station, Qt::Key_Return);
  ASSERT_TRUE(RunUntil([&] { return !main.IsSaved(); }, 5000));

  // File > Exit; the question names the user's file, and "Ja" saves there.
  QString question;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !Shown(*box)) return;
    answer.stop();
    question = box->text();
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  answer.start(50);
  QAction* exit = main.findChild<QAction*>("MenuFileExit");
  ASSERT_TRUE(exit);
  exit->trigger();
  ASSERT_TRUE(RunUntil([&] { return main.IsClosed(); }, 20000));
  platform::SetMessageBoxHandler(responder);
  EXPECT_TRUE(question.contains(file)) << question.toStdString();

  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  const qsizetype at = text.indexOf("<StationName>");
  EXPECT_EQ(text.mid(at, 40).toStdString().substr(0, std::string("<StationName>PUMP STATION 1S<").size()),
            "<StationName>PUMP STATION 1S<");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Čech Åsa Ťava"});
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"pumpa č 💧.xml"});
  // The settings as the next start reads them.
  const QString remembered = platform::UiToQString(main.AppInfo().ReadString("Options\\Project", "ConfigFile", ""));
  EXPECT_EQ(remembered.toStdString(), file.toStdString());
}

} // namespace
