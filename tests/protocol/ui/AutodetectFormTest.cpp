/*
 * Runs the port search window through its blocking Execute call against simulated devices on
 * pseudo-terminals, and checks the row texts and the port it returns. A repeating timer steps the
 * form, a script started from the event loop presses the buttons, and a polling timer waits for
 * the scan to end, copies the rows out and presses the closing button. The copies in texts,
 * focused and doneTick are what the tests compare after Execute returns, since the rows are freed
 * with the window.
 */
#include "comm/TZelCleverComm.h"
#include "protocol/KxAutodetectRows.h"
#include "protocol/ui/TFormAutodetect.h"
#include "support/DevsimPty.h"
#include "support/FakeClock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

// The port scan over the given pseudo-terminals, stepped by a 10 ms tick as the main window's would be.
class AutodetectFixture : public ::testing::Test {
protected:
  AutodetectFixture() : form(&mainChannel)
  {
    QObject::connect(&tick, &QTimer::timeout, [this] { form.Tick(); });
    // The timer fires only while an event loop runs, and Execute provides one; without these ticks
    // a scan would not move on.
    tick.start(10);
  }

  // Devices keep their order in sims, but the window sorts its rows by port name, so sims[0] need
  // not be row 0. The list is built at the time the form asks for it, so a simulator erased
  // between two runs is absent from the second.
  void Serve(const std::vector<QStringList>& devices)
  {
    for (const QStringList& args : devices) sims.push_back(std::make_unique<kxtest::DevsimPty>(args));
    form.ListPorts = [this](TZelPortList& names, std::vector<std::string>& infos) {
      for (const auto& sim : sims) {
        names.push_back({sim->path, false});
        infos.push_back("PTY");
      }
    };
  }

  // Runs Execute; `script` runs once the window is up and ends it with a button.
  bool Run(std::string& port, const std::function<void()>& script)
  {
    // Queued before Execute because that call returns only after a button has closed the window.
    QTimer::singleShot(0, &form, script);
    return form.Execute(port);
  }

  // Presses Auto and waits (on the event loop) until the scan is complete, then presses `finish`.
  void ScanThen(QPushButton* finish)
  {
    form.BtnGo->click();
    auto* poll = new QTimer(&form);
    // Shared with the lambda, which is still called after this function has returned. It counts
    // real time, so it also ends a scan that runs on a fake clock.
    auto deadline = std::make_shared<QDeadlineTimer>(60000);
    QObject::connect(poll, &QTimer::timeout, [this, poll, finish, deadline] {
      // BtnGo is disabled while a scan runs, so its being enabled again marks the end. On a
      // timeout the failure is noted and `finish` is pressed all the same, otherwise Execute would
      // keep the test waiting.
      const bool done = form.BtnGo->isEnabled();
      if (!done && !deadline->hasExpired()) return;
      if (!done) ADD_FAILURE() << "the scan did not complete";
      // Rows are appended, so a test that scans twice has to clear texts in between.
      for (int r = 0; r < form.RowCount(); ++r) texts.push_back(form.CellText(r, 2));
      focused = form.VSTResults->currentIndex().row();
      doneTick = platform::TickCount();
      poll->deleteLater();
      finish->click();
    });
    poll->start(50);
  }

  TZelCleverComm mainChannel;
  TFormAutodetect form;
  QTimer tick;
  std::vector<std::unique_ptr<kxtest::DevsimPty>> sims;
  std::vector<std::string> texts;
  int focused = -1;
  uint32_t doneTick = 0;
};

// The port the program is set to is scanned though the system lists no port for it.
TEST_F(AutodetectFixture, ThePortInUseIsScannedThoughNotListed)
{
  sims.push_back(std::make_unique<kxtest::DevsimPty>(QStringList{"--protocol", "5", "--password", "secret"}));
  form.ListPorts = [](TZelPortList&, std::vector<std::string>&) {};
  mainChannel.SetCommPort(sims[0]->path);
  std::string port;
  EXPECT_TRUE(Run(port, [this] { ScanThen(form.BtnOk); }));
  EXPECT_EQ(port, sims[0]->path);
  ASSERT_EQ(texts.size(), 1u);
}

TEST_F(AutodetectFixture, ProtocolFiveRowIsChosenOverProtocolThree)
{
  Serve({{}, {"--protocol", "5", "--password", "secret"}});
  std::string port;
  EXPECT_TRUE(Run(port, [this] { ScanThen(form.BtnOk); }));
  const std::string five = sims[1]->path;
  EXPECT_EQ(port, five);
  ASSERT_EQ(texts.size(), 2u);
  // Finds the row of sims[0] from the sort order: if its name sorts before the other port it is
  // row 0, otherwise row 1.
  EXPECT_EQ(texts[size_t(KxPortNameBefore(sims[0]->path, five) ? 0 : 1)], "KXx v3.0");
  EXPECT_EQ(texts[size_t(focused)], "KXx v5.0");
  EXPECT_EQ(form.RowCount(), 0) << "rows are freed when the window closes";
}

TEST_F(AutodetectFixture, ModemIsChosenOnlyWhenNoDeviceAnswers)
{
  Serve({{"--gsm-modem"}, {"--protocol", "3"}});
  std::string port;
  EXPECT_TRUE(Run(port, [this] { ScanThen(form.BtnOk); }));
  EXPECT_EQ(port, sims[1]->path);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "GSM Modem"), texts.end()) << texts[0] << "/" << texts[1];
  texts.clear();

  // Leaves the modem as the only port for the second run, where it is chosen for want of a device.
  sims.erase(sims.begin() + 1);
  EXPECT_TRUE(Run(port, [this] { ScanThen(form.BtnOk); }));
  EXPECT_EQ(port, sims[0]->path);
}

TEST_F(AutodetectFixture, CancelGivesAnEmptyPortEvenAfterAScan)
{
  Serve({{"--protocol", "5"}});
  std::string port = "unchanged";
  EXPECT_FALSE(Run(port, [this] { ScanThen(form.BtnCancel); }));
  EXPECT_EQ(port, "");
  // The scan had focused the device it found, so the empty port is the work of Cancel and not of
  // an empty choice.
  EXPECT_EQ(focused, 0);
}

TEST_F(AutodetectFixture, OkBeforeAnyScanReturnsTheFocusedPortUntested)
{
  Serve({{}, {}});
  std::string port;
  std::vector<std::string> before;
  EXPECT_TRUE(Run(port, [&] {
    EXPECT_FALSE(form.BtnOk->isEnabled()) << "OK needs a focused row";
    before = {form.CellText(0, 2), form.CellText(1, 2)};
    form.VSTResults->setCurrentIndex(form.VSTResults->model()->index(1, 0));
    EXPECT_TRUE(form.BtnOk->isEnabled());
    form.BtnOk->click();
  }));
  EXPECT_EQ(before, (std::vector<std::string>{"Nezkoušeno", "Nezkoušeno"}));
  const std::string& a = sims[0]->path;
  const std::string& b = sims[1]->path;
  EXPECT_EQ(port, KxPortNameBefore(a, b) ? b : a) << "the second row";
}

TEST_F(AutodetectFixture, PortHeldOpenElsewhereShowsInUseAndAnUntickedRowIsLeftOut)
{
  Serve({{}, {}, {"--protocol", "4"}});
  mainChannel.SetCommPort(sims[0]->path);
  ASSERT_TRUE(mainChannel.Open());
  std::vector<int> rowOf(3);
  std::string port;
  EXPECT_TRUE(Run(port, [&] {
    // Maps each simulator to its row by port name. This has to happen inside the script, because
    // the rows exist only while the window is up.
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        if (form.CellText(r, 0) == sims[size_t(s)]->path) rowOf[size_t(s)] = r;
    form.SetRowTicked(rowOf[1], false);
    ScanThen(form.BtnOk);
  }));
  mainChannel.Close();
  EXPECT_EQ(texts[size_t(rowOf[0])], "Port je používán");
  EXPECT_EQ(texts[size_t(rowOf[1])], "Nezkoušeno");
  EXPECT_EQ(texts[size_t(rowOf[2])], "KXx v4.0");
  EXPECT_EQ(port, sims[2]->path);
}

// A port on which nothing answers, searched on a clock that moves a tenth of a second per tick: the
// scan keeps to the search bound (none: its passes over the speeds, about 25 s), the row says
// nothing was found, and OK on it chooses no port.
class SilentPortScan : public AutodetectFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SilentPortScan, KeepsToTheBoundAndOkOnNothingFoundChoosesNoPort)
{
  const uint32_t bound = GetParam();
  // The port opens normally but nothing reads or answers on the other end. The master must stay
  // open until the scan is over, since closing it hangs up the port.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  form.ListPorts = [&](TZelPortList& names, std::vector<std::string>& infos) {
    names.push_back({path, false});
    infos.push_back("PTY");
  };
  form.SearchBound = bound;
  kxtest::FakeClock clock;
  const uint32_t start = clock.Tick();
  // Each 10 ms tick moves the clock by 100 ms, so the search runs ten times faster than real time:
  // 25 s takes about 2.5 s.
  QObject::connect(&tick, &QTimer::timeout, [&] { clock.Advance(100); });
  std::string port = "unchanged";
  EXPECT_TRUE(Run(port, [&] {
    // OK needs a focused row, and a click on a disabled button does nothing, which would leave
    // Execute running.
    form.VSTResults->setCurrentIndex(form.VSTResults->model()->index(0, 0));
    ScanThen(form.BtnOk);
  }));
  // The lambda refers to the local clock while the timer belongs to the fixture, so the link is
  // cut before the clock is destroyed.
  tick.disconnect();
  close(master);
  EXPECT_EQ(texts, std::vector<std::string>{"Nenalezeno"});
  EXPECT_EQ(focused, 0);
  EXPECT_EQ(port, "");
  const uint32_t took = doneTick - start;
  if (bound > 0) {
    // With the bound of 2000 ms the scan may end up to 5 s late, so it has to take less than 7000
    // ms.
    EXPECT_LT(took, bound + 5000);
  } else {
    EXPECT_GT(took, 15000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Bound, SilentPortScan, ::testing::Values(0u, 2000u),
                         [](const auto& info) { return info.param ? std::string("TwoSeconds") : std::string("None"); });

class AutodetectScreenshots : public AutodetectFixture {};

TEST_F(AutodetectScreenshots, AScanOfThreePorts)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  Serve({{}, {"--protocol", "5"}, {"--gsm-modem"}});
  std::string port;
  Run(port, [&] {
    form.BtnGo->click();
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (!form.BtnGo->isEnabled()) return;
      poll->deleteLater();
      // Taken before Cancel, because closing the window frees its rows.
      form.grab().save(QDir(dir).filePath("autodetect.png"));
      form.BtnCancel->click();
    });
    poll->start(50);
  });
}

} // namespace
