// The program's windows on a real X desktop with a window manager (the CTest entry "desktop_windows"
// starts one): the forms stay the main window's transient children, come to the front when their
// button is pressed again, and notices, questions and the first run's settings open where the user
// looks, clear of the main window's port box and Connect. Offscreen, the suite skips.
#include "ProgramWindow.h"
#include "WindowManagerSync.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxDialog.h"
#include "protocol/ui/TFormMonitoring.h"
#include "support/DevsimPty.h"
#include "support/RunUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace {

using kxtest::RunUntil;

QString DesktopProperty(const QStringList& args)
{
  QProcess xprop;
  xprop.start("xprop", args);
  if (!xprop.waitForFinished(10000)) return {};
  return QString::fromLatin1(xprop.readAllStandardOutput());
}

bool DesktopWithManager()
{
  return QGuiApplication::platformName() == "xcb" &&
         DesktopProperty({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

#define KX_NEEDS_DESKTOP()                                                                                            \
  if (!DesktopWithManager()) GTEST_SKIP() << "needs an X desktop with a window manager (ctest -R desktop_windows)"

// The window the desktop keeps `w` above (WM_TRANSIENT_FOR); 0 for none.
qulonglong TransientFor(const QWidget& w)
{
  const QString line = DesktopProperty({"-id", QString::number(w.winId()), "WM_TRANSIENT_FOR"});
  const int at = line.indexOf("0x");
  return at < 0 ? 0 : line.mid(at).section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong(nullptr, 16);
}

// The desktop's stacking of the program's windows, bottom first.
std::vector<qulonglong> Stacking()
{
  const QString line = DesktopProperty({"-root", "_NET_CLIENT_LIST_STACKING"});
  std::vector<qulonglong> ids;
  for (const QString& part : line.mid(line.indexOf('#') + 1).split(','))
    if (const QString id = part.trimmed(); id.startsWith("0x")) ids.push_back(id.toULongLong(nullptr, 16));
  return ids;
}

bool Above(const QWidget& upper, const QWidget& lower)
{
  const std::vector<qulonglong> ids = Stacking();
  const auto a = std::find(ids.begin(), ids.end(), qulonglong(upper.winId()));
  const auto b = std::find(ids.begin(), ids.end(), qulonglong(lower.winId()));
  return a != ids.end() && b != ids.end() && a > b;
}

bool OnScreen(const QWidget& w) { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); }

// Until the window manager has done all the program asked of it so far.
void WaitForWindowManager()
{
  static kxtest::WindowManagerSync sync;
  ASSERT_TRUE(sync.Wait()) << "the window manager does not answer";
}

// The program showed the window (within ms, on a busy machine late) and the desktop put it on the
// screen: its answer is waited for, not guessed.
bool ShownOnDesktop(const QWidget& w, int ms = 30000)
{
  if (!RunUntil([&] { return w.isVisible(); }, ms)) return false;
  WaitForWindowManager();
  return RunUntil([&] { return OnScreen(w); }, ms);
}

// Until `placed` holds, asking the window manager again while it does not: on a busy machine the
// desktop may place the main window late, and the windows over it follow; a generous bound, as only a
// failure waits it out.
void WaitForDesktopPlacing(const std::function<bool()>& placed)
{
  WaitForWindowManager();
  RunUntil(
      [&] {
        if (placed()) return true;
        WaitForWindowManager();
        return placed();
      },
      60000, 50);
}

// The window's frame centred over the main window's, to a title bar's height (the desktop frames them).
void ExpectCentredOverMain(const QWidget& w, const QWidget& main)
{
  const auto offset = [&] { return w.frameGeometry().center() - main.frameGeometry().center(); };
  const auto centred = [&] { return std::abs(offset().x()) <= 32 && std::abs(offset().y()) <= 32; };
  WaitForDesktopPlacing(centred);
  const QPoint off = offset();
  EXPECT_LE(std::abs(off.x()), 32) << w.objectName().toStdString() << " at " << w.frameGeometry().x() << ","
                                   << w.frameGeometry().y() << ", main at " << main.frameGeometry().x() << ","
                                   << main.frameGeometry().y();
  EXPECT_LE(std::abs(off.y()), 32) << w.objectName().toStdString();
}

// The window's frame covers none of the main window's controls named (its port box and buttons).
void ExpectClearOf(const QWidget& w, const QWidget& main, std::initializer_list<const char*> names)
{
  const auto onScreen = [&](const char* name) {
    const QWidget* control = main.findChild<QWidget*>(name);
    return control ? QRect(control->mapToGlobal(QPoint()), control->size()) : QRect();
  };
  const auto clear = [&] {
    return std::none_of(names.begin(), names.end(), [&](const char* n) { return w.frameGeometry().intersects(onScreen(n)); });
  };
  WaitForDesktopPlacing(clear);
  const QRect at = w.frameGeometry(), mainAt = main.frameGeometry();
  for (const char* name : names) {
    ASSERT_TRUE(main.findChild<QWidget*>(name)) << name;
    const QRect control = onScreen(name);
    EXPECT_FALSE(at.intersects(control)) << name << ": " << w.objectName().toStdString() << " at " << at.x() << ","
                                         << at.y() << " " << at.width() << "x" << at.height() << " (inside at "
                                         << w.geometry().x() << "," << w.geometry().y() << "), main at " << mainAt.x()
                                         << "," << mainAt.y() << " " << mainAt.width() << "x" << mainAt.height()
                                         << " (inside at " << main.geometry().x() << "," << main.geometry().y()
                                         << "), control at " << control.y() << " " << control.height();
  }
}

struct DesktopProgram {
  explicit DesktopProgram(std::vector<std::string> params = {}) : program(std::move(params)) {}
  void WaitRunning()
  {
    RunUntil([&] { return program.form.IsRunning(); }, 30000);
    ShownOnDesktop(program.form);
  }
  // Running and on screen, the first run's settings closed.
  TFormMain& Ready()
  {
    WaitRunning();
    program.form.OptionsWindow().hide();
    return program.form;
  }
  TFrameKXA7* NewA4()
  {
    program.form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
    return TFrameKXA7::CurrentFrameKXA7;
  }
  kxtest::ProgramWindow program;
};

// Answers the next box of the platform's once the desktop has placed it, after checking its place
// (its timer only looks for the box; the desktop's answer is waited for).
class BoxWatch : public QObject {
public:
  explicit BoxWatch(const QWidget& main) : main_(main)
  {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!shown || !OnScreen(*shown)) return;
      timer_.stop();
      ExpectCentredOverMain(*shown, main_);
      seen = true;
      shown->done(QMessageBox::Ok);
    });
    timer_.start();
  }
  bool seen = false;

private:
  const QWidget& main_;
  QTimer timer_;
};

// The first run's settings open beside the main window once the desktop has framed it.
TEST(DesktopWindows, TheFirstRunsSettingsStandClearOfThePortBoxAndConnect)
{
  KX_NEEDS_DESKTOP();
  DesktopProgram d;
  d.WaitRunning();
  TFormMain& main = d.program.form;
  TFormOptions& options = main.OptionsWindow();
  ASSERT_TRUE(ShownOnDesktop(options));
  WaitForWindowManager();  // the desktop's last word on its place
  EXPECT_EQ(TransientFor(options), qulonglong(main.winId()));
  ExpectClearOf(options, main, {"ComboComm", "BtnConnect", "ReadEEPROM"});
}

// The dialogs of the pages: each the main window's transient child; sent behind the main window,
// its button brings it to the front again.
TEST(DesktopWindows, ThePagesDialogsStayOverTheMainWindow)
{
  KX_NEEDS_DESKTOP();
  DesktopProgram d;
  TFormMain& main = d.Ready();
  TFrameKXA7* frame = d.NewA4();
  ASSERT_TRUE(frame);
  struct Case {
    const char* name;
    QWidget* sheet;
    QAbstractButton* button;
    QAbstractButton* again;
    QWidget* form;
  };
  const Case cases[] = {
      {"analog output", frame->SheetAOuts, frame->AnalogOutputRows[0].Details, frame->AnalogOutputRows[1].Details,
       d.program.dialogs.AnalogOutput.get()},
      {"analog input", frame->SheetAIns, frame->AnalogInputRows[0].Details, frame->AnalogInputRows[1].Details,
       d.program.dialogs.AnalogInput.get()},
      {"action list", frame->SheetDIns, frame->DigitalInputRows[0].ActLH, frame->DigitalInputRows[1].ActLH,
       d.program.dialogs.Lists->ActionList.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->PageControlKXA7->setCurrentWidget(c.sheet);
    QTest::mouseClick(c.button, Qt::LeftButton);
    ASSERT_TRUE(ShownOnDesktop(*c.form));
    RunUntil([&] { return TransientFor(*c.form) != 0 && Above(*c.form, main); }, 3000, 100);
    EXPECT_EQ(TransientFor(*c.form), qulonglong(main.winId()));
    // A click on the main window: the dialog goes behind it where the desktop lets it.
    main.raise();
    main.activateWindow();
    RunUntil([&] { return QApplication::activeWindow() == &main; }, 3000);
    QTest::mouseClick(c.again, Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return Above(*c.form, main) && QApplication::activeWindow() == c.form; }, 5000, 100));
    c.form->hide();
    RunUntil([&] { return !c.form->isVisible(); }, 1000);
  }
}

// A notice and a question of the message window, and a box of the platform's, open centred over the
// main window, each time wherever the one before stood.
TEST(DesktopWindows, NoticesAndQuestionsOpenCentredOverTheMainWindow)
{
  KX_NEEDS_DESKTOP();
  DesktopProgram d;
  TFormMain& main = d.Ready();
  main.move(main.pos() + QPoint(40, 30));
  WaitForWindowManager();
  TFormMsgBox& box = main.MessageWindow();
  box.AddMessage("First notice", "KX Init", platform::MB_ICONWARNING);
  ASSERT_TRUE(ShownOnDesktop(box));
  WaitForWindowManager();
  EXPECT_EQ(TransientFor(box), qulonglong(main.winId()));
  ExpectCentredOverMain(box, main);
  box.move(box.pos() + QPoint(-150, 100));  // the user moves it aside
  WaitForWindowManager();
  box.BtnOkClick();
  // Answered once it is on the screen.
  QTimer::singleShot(0, &box, [&] {
    ASSERT_TRUE(ShownOnDesktop(box));
    ExpectCentredOverMain(box, main);
    box.Button1Click();
  });
  box.Ask("A question", "KX Init", platform::MB_ICONQUESTION, {"Yes", "No"}, 0);

  // A box of the platform's, asked while another window is active.
  platform::MessageBoxDialog dialog;
  main.OptionsWindow().show();
  RunUntil([&] { return QApplication::activeWindow() == &main.OptionsWindow(); }, 3000);
  BoxWatch watch(main);
  dialog.Show("Written.", "KX Init", platform::MB_OK | platform::MB_ICONINFORMATION);
  EXPECT_TRUE(watch.seen);
}

// The notice a read ends with opens centred over the main window at every read: twice in a row,
// and when it follows another notice of another size in the same box.
TEST(DesktopWindows, TheReadNoticeOpensCentredOverTheMainWindowEachTime)
{
  KX_NEEDS_DESKTOP();
  kxtest::DevsimPty sim({"--type", "A0-D3-02", "--version", "3.00"});
  ASSERT_FALSE(sim.path.empty());
  DesktopProgram d({"/PORT=" + sim.path});
  TFormMain& main = d.Ready();
  TFormMsgBox& box = main.MessageWindow();
  const auto read = [&] {
    main.ReadEEPROMClick();
    return RunUntil([&] { return box.QueueLength() > 0; }, 60000) && ShownOnDesktop(box);
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i ? "second read" : "first read");
    ASSERT_TRUE(read());
    EXPECT_EQ(box.IconIndex(), 2) << "the read notice";
    ExpectCentredOverMain(box, main);
    box.BtnOkClick();
    ASSERT_TRUE(RunUntil([&] { return !box.isVisible(); }, 5000));
  }
  SCOPED_TRACE("after another notice");
  box.AddMessage(std::string(3, '\n') + "A longer notice before the read's, which the user has not yet seen to the end, "
                 "in a box of its own size." + std::string(3, '\n'), "KX Init", platform::MB_ICONWARNING);
  ASSERT_TRUE(ShownOnDesktop(box));
  ExpectCentredOverMain(box, main);
  const QSize first = box.size();
  main.ReadEEPROMClick();
  ASSERT_TRUE(RunUntil([&] { return box.QueueLength() > 1; }, 60000));
  box.BtnOkClick();
  EXPECT_NE(box.size(), first);
  EXPECT_EQ(box.IconIndex(), 2) << "the read notice";
  ExpectCentredOverMain(box, main);
  box.BtnOkClick();
}

// A file given on the command line that does not load: its box opens over the main window.
TEST(DesktopWindows, ABoxWhileCommandLineFilesLoadOpensOverTheMainWindow)
{
  KX_NEEDS_DESKTOP();
  platform::MessageBoxDialog dialog;
  DesktopProgram d({"/nonexistent/folder/site.xml"});
  platform::MessageBoxHandler* responder = platform::SetMessageBoxHandler(&dialog);
  BoxWatch watch(d.program.form);
  RunUntil([&] { return watch.seen; }, 10000);
  platform::SetMessageBoxHandler(responder);
  EXPECT_TRUE(watch.seen);
}

// The live values taken off their page open beside the main window, clear of its menu and buttons,
// and stay its transient child; docked back, they are a page again.
TEST(DesktopWindows, UndockedLiveValuesStandBesideTheMainWindow)
{
  KX_NEEDS_DESKTOP();
  DesktopProgram d;
  TFormMain& main = d.Ready();
  ASSERT_TRUE(d.NewA4());
  TFormMonitoring& live = main.MonitoringWindow();
  ASSERT_FALSE(live.isWindow());
  live.BtnUndockClick();
  ASSERT_TRUE(ShownOnDesktop(live));
  WaitForWindowManager();  // the desktop's last word on its place
  EXPECT_EQ(TransientFor(live), qulonglong(main.winId()));
  ExpectClearOf(live, main, {"ComboComm", "BtnConnect", "ReadEEPROM", "WriteEEPROM"});
  live.BtnDockBackClick();
  EXPECT_FALSE(live.isWindow());
}

} // namespace
