/*
 * Drives the terminal component together with its window. Text handed to AddData or AddLine is
 * masked and built into lines before it reaches the view and the raw log, while simulated keys and
 * clicks go the other way, from the send line to OnTermSendData. The first tests share a fixture
 * that records what was sent; the later ones build their own terminal, as they need temporary
 * settings, a second instance or another language. In the history tests SetZelAppInfo comes before
 * Loaded, which brings in the stored entries.
 */
#include "support/FakeClock.h"
#include "widgets/ui/VZelTerminal.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include "platform/ui/RadioGroup.h"

#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The clock is declared before the terminal, so it exists first and outlives it. Form()
// dereferences the window pointer and may be used only while there is a window: after a close with
// trmcaFree the pointer is null.
struct TerminalFixture : ::testing::Test {
  kxtest::FakeClock clock;
  VZelTerminal terminal;
  std::vector<std::pair<std::string, bool>> sent;
  TerminalFixture()
  {
    terminal.OnTermSendData.Set(this, [this](VZelTerminal*, const std::string& data, bool cr) { sent.emplace_back(data, cr); });
  }
  VZelTerminalForm& Form() { return *terminal.Form(); }
  QString Text() { return Form().View->toPlainText(); }
  void Type(const QString& text) { QTest::keyClicks(Form().ManualLine->lineEdit(), text); }
};

TEST_F(TerminalFixture, ControlsAreNamedAfterTheComponentAndFollowARename)
{
  EXPECT_EQ(Form().objectName(), "VZelTerminal1_Form");
  EXPECT_EQ(Form().SendLinebutton->objectName(), "VZelTerminal1_SendLinebutton");
  terminal.SetName("Term2");
  EXPECT_EQ(Form().objectName(), "Term2_Form");
  EXPECT_EQ(Form().View->objectName(), "Term2_RichEdit");
  EXPECT_EQ(Form().BtnDirect->text(), QString::fromUtf8("Přímo"));
  EXPECT_TRUE(terminal.IsTerminalForm(&Form()));
  EXPECT_FALSE(terminal.IsTerminalForm(Form().View));
}

TEST_F(TerminalFixture, ModeGroupShowsOnlyWithItemsAndWidensFromFour)
{
  // isHidden tells whether the control itself was hidden; isVisible would also be false for a
  // control whose window is not on screen.
  EXPECT_TRUE(Form().RGroupMode->isHidden());
  terminal.SetModeItems({"A", "B"});
  EXPECT_FALSE(Form().RGroupMode->isHidden());
  EXPECT_EQ(Form().RGroupMode->ItemIndex(), 0);
  EXPECT_EQ(Form().RGroupMode->width(), 81);
  const int timeX = Form().DebugInTime->x();
  terminal.SetModeItems({"A", "B", "C", "D"});
  EXPECT_EQ(Form().RGroupMode->width(), 121);
  EXPECT_EQ(Form().DebugInTime->x(), timeX + 40);
  terminal.SetModeItems({});
  EXPECT_TRUE(Form().RGroupMode->isHidden());
}

TEST_F(TerminalFixture, LinesAreShownInTheColoursOfTheirType)
{
  terminal.SetShowOptions(0);
  terminal.AddData("OK\r", VZelTerminal_ltInLine);
  terminal.AddLine("AT", VZelTerminal_ltOutLine);
  // AddData leaves its line open, so the line of another type has to break it first. AddLine
  // closes its own line, which gives the last line break.
  EXPECT_EQ(Text(), "+ OK<#0D>\n - AT\n");
  QTextCursor c(Form().View->document());
  // charFormat describes the character before the cursor. "+ OK" takes places 0 to 3 and "<#0D>"
  // places 4 to 8, so position 6 asks about '#' and position 3 about 'O'.
  c.setPosition(6); // inside "<#0D>"
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));
  c.setPosition(3);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 0));
  terminal.ClearView();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(terminal.Lines().Counter(VZelTerminal_ltInLine), 0);
}

TEST_F(TerminalFixture, LoginFramesAndPinsNeverReachTheView)
{
  terminal.AddLine("AT+CPIN=\"4321\"\r", VZelTerminal_ltOutLine);
  EXPECT_EQ(Text().indexOf("4321"), -1);
  EXPECT_NE(Text().indexOf("****"), -1);
  // The modem's echo as a slow line shows it, piece by piece, the line's end told last.
  for (const char* piece : {"AT+CP", "IN=\"87", "65\"\r", "\r\n"}) terminal.AddData(piece, VZelTerminal_ltInLine);
  terminal.EndLine();
  EXPECT_EQ(Text().indexOf("87"), -1);
  EXPECT_EQ(Text().indexOf("65"), -1);
  // Two of the stars come from each of two pieces: the mask has to remember that a code is open
  // when "65" arrives without its command.
  EXPECT_NE(Text().indexOf("IN=\"****\""), -1);
}

TEST_F(TerminalFixture, ViewKeepsNineTenthsOfItsLineLimit)
{
  terminal.SetShowOptions(0);
  terminal.SetMaxLines(100);
  for (int i = 0; i < 100; ++i) terminal.AddLine("line" + std::to_string(i), VZelTerminal_ltExtra);
  // 100 lines and the empty last block: the next line trims to 90.
  terminal.AddLine("last", VZelTerminal_ltExtra);
  const QTextDocument* doc = Form().View->document();
  // 90 kept lines, the new one and the empty last block make 92, which serves as an upper bound.
  EXPECT_LE(doc->blockCount(), 92);
  EXPECT_TRUE(Text().endsWith("E last\n"));
  EXPECT_FALSE(Text().contains("E line0\n"));
}

TEST_F(TerminalFixture, EnterCtrlZAndTheDirectButtonSendTheirTerminators)
{
  Type("AT");
  QTest::keyClick(Form().ManualLine->lineEdit(), Qt::Key_Return);
  Type("msg");
  QTest::keyClick(Form().ManualLine->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
  Type("+++");
  QTest::mouseClick(Form().BtnDirect, Qt::LeftButton);
  Type("x");
  QTest::keyClick(Form().ManualLine->lineEdit(), Qt::Key_Escape);
  // Each send has to empty the line, or its text would turn up in front of the next one. The
  // direct button adds no terminator, passes false, and its text stays out of the history.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], (std::pair<std::string, bool>{"AT\r", true}));
  EXPECT_EQ(sent[1], (std::pair<std::string, bool>{"msg\x1A", true}));
  EXPECT_EQ(sent[2], (std::pair<std::string, bool>{"+++", false}));
  EXPECT_EQ(sent[3], (std::pair<std::string, bool>{"x\x1B", true}));
  EXPECT_EQ(Form().ManualLine->currentText(), "");
  EXPECT_EQ(terminal.History(), (std::vector<std::string>{"x", "msg", "AT"}));
}

TEST_F(TerminalFixture, HexViewMirrorsTheSendLine)
{
  terminal.SetShowHexEdit(true);
  Type("AT");
  EXPECT_EQ(Form().HexManualLine->text(), "41 54 ");
  Form().HexManualLine->setText("41 54 0D");
  EXPECT_EQ(Form().ManualLine->currentText(), "AT\r");
  QTest::keyClick(Form().HexManualLine, Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "AT\r");
  // The 0D came from the hex text itself, so Enter adds no second CR and the flag is false.
  EXPECT_FALSE(sent[0].second);
}

TEST_F(TerminalFixture, TypingOnTheViewGoesToTheSendLine)
{
  QTest::keyClicks(Form().View, "ab");
  QTest::keyClick(Form().View, Qt::Key_Backspace);
  EXPECT_EQ(Form().ManualLine->currentText(), "a");
}

TEST_F(TerminalFixture, DocksAsAPageAndFloatsAgain)
{
  QTabWidget tabs;
  terminal.SetParentPageControl(&tabs);
  ASSERT_EQ(tabs.count(), 1);
  EXPECT_TRUE(terminal.GetDocked());
  EXPECT_TRUE(Form().BtnUndock->isEnabled());
  QTest::mouseClick(Form().BtnUndock, Qt::LeftButton);
  EXPECT_FALSE(terminal.GetDocked());
  EXPECT_EQ(tabs.count(), 0);
  EXPECT_TRUE(Form().isWindow());
  EXPECT_FALSE(Form().BtnUndock->isEnabled());
  // Closing the floating window docks it again.
  Form().close();
  EXPECT_TRUE(terminal.GetDocked());
  EXPECT_EQ(tabs.count(), 1);
  // Qt deletes a page along with its tab widget. The tabs die at the end of this test while the
  // fixture's terminal lives on, so the form has to leave them first.
  terminal.SetParentPageControl(nullptr);
  EXPECT_FALSE(terminal.GetDocked());
}

TEST_F(TerminalFixture, RawLogGetsWhatTheViewShowsAndKeepsItsLastNineTenths)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("raw.log");
  terminal.SetShowOptions(0);
  terminal.LogFileMaxLen = 100;
  terminal.SetLogFileName(path);
  terminal.AddLine("AT+CPIN=1234\r", VZelTerminal_ltOutLine);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\r\n\r\n - AT+CPIN=****<#0D>\r\n"));
  // A QFile that is already open refuses another open, so the second read depends on this close.
  file.close();
  // A line takes 14 bytes with its mark and CR LF, so 20 of them make 280 and push the file well
  // past its limit of 100.
  for (int i = 0; i < 20; ++i) terminal.AddLine("0123456789", VZelTerminal_ltExtra);
  EXPECT_LE(QFileInfo(path).size(), 100);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().endsWith("E 0123456789\r\n"));
}

TEST_F(TerminalFixture, TimingEditsShowTheGapSinceTheLastTraffic)
{
  terminal.SetDebugWindowsVisible(true);
  terminal.AddData("a", VZelTerminal_ltOutLine);
  // No traffic came before, so there is no gap to measure and 2000 stands here. The other edit
  // then measures across directions, from the sent data to the received data.
  EXPECT_EQ(Form().DebugOutTime->text(), "2000");
  clock.Advance(35);
  terminal.AddData("b", VZelTerminal_ltInLine);
  EXPECT_EQ(Form().DebugInTime->text(), "35");
}

// Review picture of the terminal: set KX_SCREENSHOT_DIR and run under xvfb-run.
class TerminalScreenshots : public TerminalFixture {};

TEST_F(TerminalScreenshots, EveryKindOfLine)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  terminal.SetShowOptions(vztsoShowLineCounts | vztsoShowTimes);
  terminal.SetDebugWindowsVisible(true);
  terminal.AddLine("Spojen\xED s modemem", VZelTerminal_ltExtraG); // code page 1250
  terminal.AddLine("AT\r", VZelTerminal_ltOutLine);
  terminal.AddLine("\r\nOK\r\n", VZelTerminal_ltInLine);
  terminal.AddLine("AT+CPIN=\"1234\"\r", VZelTerminal_ltOutLine);
  terminal.AddLine(std::string("\x01\x02\x03\x0D\xFF", 5), VZelTerminal_ltInBin);
  terminal.AddLine("DTR on", VZelTerminal_ltPlusBrown);
  terminal.AddLine("Bridge error 5", VZelTerminal_ltExtraR);
  Form().ManualLine->setEditText("ATI");
  Form().show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form().grab().save(QDir(dir).filePath("terminal.png")));
}

} // namespace

#include "foundation/RegistrySettingsStore.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/VZelLanguageForms.h"
#include "platform/Registry.h"
#include "platform/UiText.h"
#include "support/TempSettings.h"

namespace {

TEST(TerminalHistory, KeptInTheSettingsWhenTheWindowLosesActivation)
{
  kxtest::TempSettings settings;
  VZelAppInfo app;
  app.SetAppName("KX Init");
  {
    // The first terminal is gone before the second is made. Both carry the default name, under
    // which the history is stored.
    VZelTerminal terminal;
    terminal.SetZelAppInfo(&app);
    terminal.Loaded();
    for (int i = 0; i < 12; ++i) {
      terminal.Form()->ManualLine->setEditText(QString("AT+%1").arg(i));
      terminal.SendLine();
    }
    QEvent deactivate(QEvent::ActivationChange);
    QCoreApplication::sendEvent(terminal.Form(), &deactivate);
  }
  VZelTerminal again;
  again.SetZelAppInfo(&app);
  int created = 0;
  again.OnFormCreate.Set(nullptr, [&created](VZelTerminal*, VZelTerminalForm* form, QTextEdit* view) {
    created += form && view;
  });
  again.Loaded();
  EXPECT_EQ(created, 1);
  const std::vector<std::string> history = again.History();
  ASSERT_EQ(history.size(), 12u);
  EXPECT_EQ(history.front(), "AT+11");
  // Twelve entries are enough to need two-digit numbers. Sorted as text, 10 and 11 would come
  // before 2; in number order entry 10 is the last but one, AT+1.
  EXPECT_EQ(history[10], "AT+1");
  EXPECT_EQ(history.back(), "AT+0");
}

// Every settings file below the test's folder, as one text.
QByteArray StoredSettings(const kxtest::TempSettings& settings)
{
  QByteArray all;
  QDirIterator it(settings.UserFolder(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly)) all += f.readAll();
  }
  return all;
}

TEST(TerminalHistory, APinTypedByHandIsSentButNeverStored)
{
  kxtest::TempSettings settings;
  VZelAppInfo app;
  app.SetAppName("KX Init");
  {
    // A history stored before codes were kept out of it.
    platform::Registry reg;
    // The path ends in the terminal's default name, so Loaded finds these values. The block ends
    // the registry object before the terminal is made.
    ASSERT_TRUE(reg.OpenKey(app.GetRegistryPath() + app.GetAppName() + "\\ZelTerminalHistory\\VZelTerminal1", true));
    reg.WriteString("0", "AT+CLCK=\"SC\",0,\"8642\"");
    reg.WriteString("1", "AT+CSQ");
  }
  VZelTerminal terminal;
  terminal.SetZelAppInfo(&app);
  std::vector<std::string> sent;
  terminal.OnTermSendData.Set(nullptr, [&sent](VZelTerminal*, const std::string& data, bool) { sent.push_back(data); });
  terminal.Loaded();
  EXPECT_EQ(terminal.History(), std::vector<std::string>{"AT+CSQ"});
  // The window has not lost activation yet, so it is loading itself that removes the code from the
  // store, not a later save.
  EXPECT_FALSE(StoredSettings(settings).contains("8642"));

  for (const char* line : {"AT+CPIN=\"4321\"", "AT+COPS?"}) {
    terminal.Form()->ManualLine->setEditText(line);
    terminal.SendLine();
  }
  ASSERT_EQ(sent.size(), 2u);
  // Masking and the history filter concern what is shown and kept; the data to send carries the
  // code unchanged.
  EXPECT_EQ(sent[0], "AT+CPIN=\"4321\"\r");
  QEvent deactivate(QEvent::ActivationChange);
  QCoreApplication::sendEvent(terminal.Form(), &deactivate);
  EXPECT_EQ(terminal.History(), (std::vector<std::string>{"AT+COPS?", "AT+CSQ"}));
  const QByteArray stored = StoredSettings(settings);
  EXPECT_TRUE(stored.contains("AT+COPS?"));
  EXPECT_FALSE(stored.contains("4321"));
}

TEST(TerminalClose, FreeActionDropsTheWindowButKeepsTheLineState)
{
  VZelTerminal terminal;
  terminal.TermCloseAction = trmcaFree;
  terminal.SetVisible(true);
  terminal.Form()->close();
  // The window's deletion waits in the event queue and this test runs no event loop, so the
  // DeferredDelete event has to be delivered by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(terminal.Form(), nullptr);
  terminal.AddData("x", VZelTerminal_ltInLine);
  EXPECT_EQ(terminal.Lines().OpenType(), VZelTerminal_ltInLine);
  terminal.EndLine();
  EXPECT_EQ(terminal.Lines().OpenType(), VZelTerminal_lt_NoType);
}

TEST(TerminalLanguage, WindowTakesTheTextsOfTheCurrentLanguage)
{
  kxtest::TempSettings settings;
  RegistrySettingsStore store;
  // The format settings and the code page are shared by the whole process and change with the
  // language. They are put back after the block, once the language objects are gone, so that later
  // tests start from the same values.
  const TZelFormatSettings oldFormat = ZelFormatSettings();
  const int oldCodePage = platform::UiCodePage();
  {
    VZelLanguage language;
    VZelLanguageForms forms{language};
    language.SetSettingsStore(&store);
    language.SetUserDefaultLanguageId(0x0405);
    language.StartupLanguages = VZelLanguage::BuiltInLanguages();
    language.StartupAnyLanguages = VZelLanguage::BuiltInFallbacks();
    VZelTerminal terminal;
    language.Start();
    // The window already exists when the language changes, so its texts have to be replaced in
    // place, tool tips included.
    language.SelectLanguageByName("English");
    EXPECT_EQ(terminal.Form()->SendLinebutton->text(), "Send");
    EXPECT_EQ(terminal.Form()->BtnUndock->toolTip(), "Undock the terminal window");
    language.SelectLanguageByName("Svenska");
    EXPECT_EQ(terminal.Form()->Clear->text(), "Rensa");
  }
  SetZelFormatSettings(oldFormat);
  platform::SetUiCodePage(oldCodePage);
}

} // namespace
