/*
 * Checks how the application object keeps window places and settings in the registry, when it
 * reports that the program runs, how it shows message boxes and a splash form, and what version
 * data a program file yields. Two fixtures replace the screen with a layout of fixed size, so the
 * expected rectangles don't depend on the machine, and take the override away at the end. The
 * start-up step runs from the event loop: a test that needs a running program must pump events
 * first, and one that needs the state before it must not.
 */
#include "foundation/TFileVersionInfo.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/BuildVersion.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ui/Screen.h"
#include "support/FakeClock.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <gtest/gtest.h>

namespace {

using platform::Form;

// Runs the event loop until `done` holds; events, not time, end the wait (the bound only stops a broken test).
template <class Pred> bool ProcessUntil(Pred done)
{
  // This measures real time, so the limit also works in a test whose program clock is a fake that
  // stands still.
  QElapsedTimer guard;
  guard.start();
  while (!done() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asked once more after the loop, so a condition met in the last round still counts; false means
  // the five seconds ran out.
  return done();
}

// The work area is 28 pixels lower than the monitor (740 of 768), so a result shows which of the
// two a form was fitted to. The settings are declared before the application object and so outlive
// it.
class AppInfoTest : public ::testing::Test {
protected:
  AppInfoTest()
  {
    app.SetAppName("KX Init");
    platform::ScreenLayout screen;
    screen.workArea = QRect(0, 0, 1024, 740);
    screen.monitors = {QRect(0, 0, 1024, 768)};
    screen.screenSize = QSize(1024, 768);
    platform::SetScreenLayoutOverride(screen);
  }
  ~AppInfoTest() override { platform::SetScreenLayoutOverride(std::nullopt); }

  std::unique_ptr<Form> MakeForm(const char* name, QRect geometry)
  {
    auto form = std::make_unique<Form>();
    form->setObjectName(name);
    form->setGeometry(geometry);
    return form;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  void RunUntilApplRunning() { ASSERT_TRUE(ProcessUntil([&] { return app.IsApplRunning(); })); }

  kxtest::TempSettings settings;
  VZelAppInfo app;
};

TEST_F(AppInfoTest, FormGeometrySurvivesSaveAndRestore)
{
  // Without this the restore below would place the form but leave it hidden.
  RunUntilApplRunning();
  auto form = MakeForm("FormTest", QRect(100, 120, 300, 200));
  form->show();
  app.SaveForm(form.get());
  form->hide();
  // Moved and hidden after the save, so only the restore can bring back the place and the
  // visibility.
  form->setGeometry(5, 5, 50, 50);
  app.RestoreForm(form.get(), true, false);
  EXPECT_EQ(form->geometry(), QRect(100, 120, 300, 200));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(app.ReadInteger("Options\\Forms\\FormTest", "WindowState", 0), 1);
}

TEST_F(AppInfoTest, WithoutSavedStateARestoredFormFitsTheWorkArea)
{
  // Width 2000 is cut to the 1024 of the work area, which leaves 0 as the only left edge that
  // fits; top -50 comes down to 0; height 300 fits and stays.
  app.WriteInteger("Options\\Forms\\FormBig", "Left", 900);
  app.WriteInteger("Options\\Forms\\FormBig", "Top", -50);
  app.WriteInteger("Options\\Forms\\FormBig", "Width", 2000);
  app.WriteInteger("Options\\Forms\\FormBig", "Height", 300);
  auto form = MakeForm("FormBig", QRect(0, 0, 100, 100));
  app.RestoreForm(form.get(), false, false);
  EXPECT_EQ(form->geometry(), QRect(0, 0, 1024, 300));
}

TEST_F(AppInfoTest, HiddenFormIsShownOnlyOnceTheProgramRuns)
{
  auto form = MakeForm("FormLater", QRect(10, 10, 200, 100));
  // The stored wish to be visible isn't enough: the first restore leaves the form hidden, and the
  // same call shows it once the program runs.
  app.WriteInteger("Options\\Forms\\FormLater", "Visible", -1);
  ASSERT_FALSE(app.IsApplRunning());
  app.RestoreForm(form.get(), true, false);
  EXPECT_FALSE(form->isVisible());
  RunUntilApplRunning();
  app.RestoreForm(form.get(), true, false);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(AppInfoTest, SaveFormsSkipsExceptionsAndWritesStackingOrder)
{
  auto a = MakeForm("FormA", QRect(10, 10, 100, 100));
  auto b = MakeForm("FormB", QRect(20, 20, 100, 100));
  auto hidden = MakeForm("FormSecret", QRect(30, 30, 100, 100));
  // The list is matched without regard to case: "formsecret" keeps out FormSecret.
  app.ExceptionList = {"formsecret"};
  app.SaveFormsExcept("FormB");
  // The two ways of leaving a form out differ. FormB, excepted for this call, keeps its place in
  // the stacking order but gets no geometry, so its Left reads as the default 0 and not 20.
  // FormSecret, on the list, appears in neither.
  EXPECT_EQ(app.ReadString("Options\\Forms", "ZOrder", "?"), "FormA|FormB");
  EXPECT_EQ(app.ReadInteger("Options\\Forms\\FormA", "Left", 0), 10);
  EXPECT_EQ(app.ReadInteger("Options\\Forms\\FormB", "Left", 0), 0);
  EXPECT_EQ(app.ReadInteger("Options\\Forms\\FormSecret", "Left", 0), 0);

  a->setGeometry(0, 0, 10, 10);
  app.RestoreForms();
  EXPECT_EQ(a->geometry(), QRect(10, 10, 100, 100));
}

TEST_F(AppInfoTest, UserValueBeatsMachineValue)
{
  platform::Registry machine(platform::RootKey::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Project", true));
  machine.WriteInteger("Level", 1);
  machine.WriteString("Prefix", "+421");
  machine.WriteInteger("Other", 7);
  machine.CloseKey();
  // The user has no Level yet, so the machine's 1 is returned.
  EXPECT_EQ(app.ReadMachineOrUserInteger("Options\\Project", "Level", 0), 1);

  app.WriteInteger("Options\\Project", "Level", 2);
  app.WriteString("Options\\Project", "Prefix", "+420");
  // A user value of the wrong type counts as absent for the integer reader, which falls back to
  // the machine's 7.
  app.WriteString("Options\\Project", "Other", "seven");
  EXPECT_EQ(app.ReadMachineOrUserInteger("Options\\Project", "Level", 0), 2);
  EXPECT_EQ(app.ReadMachineOrUserString("Options\\Project", "Prefix", ""), "+420");
  EXPECT_EQ(app.ReadMachineOrUserInteger("Options\\Project", "Other", 0), 7); // text is no number
  EXPECT_EQ(app.ReadMachineOrUserInteger("Options\\Project", "Missing", 9), 9);
  // Only the current user's key serves the plain readers.
  EXPECT_EQ(app.ReadInteger("Options\\Project", "Missing", 9), 9);
  // The other way round the types do convert: the integer 2 reads as the text "2".
  EXPECT_EQ(app.ReadString("Options\\Project", "Level", ""), "2");
}

TEST_F(AppInfoTest, RegistryPathGetsTrailingDelimiter)
{
  app.SetRegistryPath("Software\\Other");
  EXPECT_EQ(app.GetRegistryPath(), "Software\\Other\\");
  // An empty path isn't left empty; it becomes the delimiter alone.
  app.SetRegistryPath("");
  EXPECT_EQ(app.GetRegistryPath(), "\\");
}

// Answers boxes after running the event loop, so the start-up step gets its chance meanwhile.
class PumpingResponder : public platform::MessageBoxHandler {
public:
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override
  {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    captions.push_back(caption);
    lastFlags = flags;
    return platform::IDYES;
  }
  std::vector<std::string> captions;
  uint32_t lastFlags = 0;
};

TEST_F(AppInfoTest, ApplRunningFiresOnceAndWaitsForMessageBoxes)
{
  int fired = 0;
  app.OnApplRunning.Set(this, [&](VZelAppInfo*) { ++fired; });
  PumpingResponder responder;
  // The responder lives on this test's stack, so the previous handler must be put back before the
  // test ends.
  platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(&responder);
  EXPECT_EQ(app.MessageBox("Continue?", platform::MB_YESNO), platform::IDYES);
  EXPECT_EQ(app.MsgBox("Continue?", platform::MB_OK), platform::IDYES);
  EXPECT_EQ(app.MsgBoxCaption("Own", "Continue?", platform::MB_YESNO), platform::IDYES);
  platform::SetMessageBoxHandler(previous);
  // Three boxes ran 20 rounds of events each, and the start-up step still held back.
  EXPECT_EQ(fired, 0);
  // The first two calls take the application's name as caption, the third its own.
  EXPECT_EQ(responder.captions, (std::vector<std::string>{"KX Init", "KX Init", "Own"}));
  EXPECT_EQ(responder.lastFlags, platform::MB_YESNO | platform::MB_SETFOREGROUND);
  EXPECT_FALSE(app.InhibitApplRunning);
  RunUntilApplRunning();
  // One more pass gives a wrong second call the chance to show up in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
}

TEST_F(AppInfoTest, OwnerFirstShowFiresOnce)
{
  Form owner;
  VZelAppInfo onForm(&owner);
  int shown = 0;
  onForm.OnOwnerFirstShow.Set(this, [&](VZelAppInfo*) { ++shown; });
  onForm.Loaded();
  owner.show();
  owner.hide();
  owner.show();
  EXPECT_EQ(shown, 1);
}

// Needs nothing of its own: the test registers it under a class name, from which the application
// object creates it.
class SplashForm : public Form {};

TEST_F(AppInfoTest, SplashFormStaysForItsMinimumTime)
{
  kxtest::FakeClock clock;
  Form owner;
  owner.setObjectName("FormMain");
  VZelAppInfo onForm(&owner);
  VZelAppInfo::RegisterFormClass("TSplashForm", [](QObject*) { return new SplashForm; });
  onForm.SplashFormClass = "TSplashForm";
  onForm.SplashMinTime = 500;
  onForm.Loaded();
  ASSERT_TRUE(onForm.SplashForm());
  EXPECT_TRUE(onForm.SplashForm()->isVisible());
  // The fake clock stands still, so however many events run, the 500 ms of the splash form don't
  // pass until the clock is advanced to 501.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(onForm.IsApplRunning());
  clock.Advance(501);
  ASSERT_TRUE(ProcessUntil([&] { return onForm.IsApplRunning(); }));
  EXPECT_EQ(onForm.SplashForm(), nullptr);
  // Nothing here shows the owner; the start-up does it when the splash form goes.
  EXPECT_TRUE(owner.isVisible());

  VZelAppInfo unknown;
  unknown.SplashFormClass = "TNoSuchForm";
  // A class name that was never registered is refused when loading, not when it is set.
  EXPECT_THROW(unknown.Loaded(), std::logic_error);
}

TEST(FileVersionInfo, RunningProgramCarriesTheBuildVersion)
{
  TFileVersionInfo info;
  EXPECT_EQ(info.ProductVersion, KX_VERSION);
  EXPECT_EQ(info.CompanyName, "ZEL s.r.o.");
  EXPECT_EQ(info.CountryCode, "040504E2");
  EXPECT_TRUE(info.Comments.empty());
  info.SetExecutableFile("/bin/sh");
  // Choosing another file replaces the fields, so nothing of the running program's data lingers
  // when the new file carries none.
  EXPECT_TRUE(info.ProductVersion.empty());
  EXPECT_TRUE(info.CountryCode.empty());
  EXPECT_EQ(info.GetExecutableFile(), "/bin/sh");
}

// A desktop with a panel along its top edge.
class PlacementTest : public ::testing::Test {
protected:
  PlacementTest()
  {
    platform::ScreenLayout screen;
    screen.workArea = QRect(0, 40, 1024, 728);
    screen.monitors = {QRect(0, 0, 1024, 768)};
    screen.screenSize = QSize(1024, 768);
    platform::SetScreenLayoutOverride(screen);
    main.setGeometry(200, 100, 400, 300);
    app = std::make_unique<VZelAppInfo>(&main);
    app->SetAppName("KX Init");
  }
  ~PlacementTest() override
  {
    // The application object goes first, while its main window and the screen layout still stand.
    app.reset();
    platform::SetScreenLayoutOverride(std::nullopt);
  }

  kxtest::TempSettings settings;
  QWidget main;
  std::unique_ptr<VZelAppInfo> app;
};

// Saved places that would put the window, or its title bar, outside the work area open it inside.
TEST_F(PlacementTest, SavedPlacesOutsideTheWorkAreaOpenInside)
{
  // At (0, 0) the title bar would lie under the 40 pixel panel; (5000, 5000) is beyond the right
  // and bottom edges; from -300 a window 200 wide ends left of the screen.
  for (const QPoint saved : {QPoint(0, 0), QPoint(5000, 5000), QPoint(-300, 200)}) {
    app->WriteInteger("Options\\Forms\\FormSaved", "WindowState", 1);
    app->WriteInteger("Options\\Forms\\FormSaved", "Left", saved.x());
    app->WriteInteger("Options\\Forms\\FormSaved", "Top", saved.y());
    auto form = std::make_unique<Form>();
    form->setObjectName("FormSaved");
    form->resize(200, 100);
    app->RestoreForm(form.get(), false, false);
    // The size of the window's frame is known only once it is shown, and the check below includes
    // the frame.
    form->show();
    QCoreApplication::processEvents();
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(QRect(0, 40, 1024, 728).contains(frame)) << saved.x() << "," << saved.y() << ": " << frame.x() << ","
                                                          << frame.y();
  }
}

// A window with no saved place first opens centred over the main window.
TEST_F(PlacementTest, AWindowWithoutAPlaceOpensOverTheMainWindow)
{
  auto form = std::make_unique<Form>();
  form->setObjectName("FormNew");
  form->resize(100, 80);
  app->RestoreForm(form.get(), false, false);
  // Frames aside, the 100 by 80 form belongs at 200 + (400 - 100) / 2 = 350 and 100 + (300 - 80) /
  // 2 = 210, which gives both windows the centre (399, 249).
  EXPECT_EQ(form->frameGeometry().center(), main.frameGeometry().center());
}

} // namespace
