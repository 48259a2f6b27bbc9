#include "ActionListWindowFixture.h"

#include "lists/ui/TActionMemo.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/TFormKX6act.h"
#include "platform/UiText.h"
#include "support/LanguageState.h"

#include <QLabel>
#include <QTest>
#include <QTextCursor>

namespace {

// Types a text key by key as a keyboard of its language would, whatever letters it holds.
void TypeMemoText(QWidget* w, const QString& text)
{
  for (QChar ch : text) {
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// The editor of the first action of list A, opened from the action-list window's Upravit button.
class ActionEditorTest : public kxtest::ActionListWindowFixture {
protected:
  template <class Window> Window& OpenEditor()
  {
    QTest::mouseClick(buttonA, Qt::LeftButton);
    QTest::mouseClick(dialogs.ActionList->BBtnDetails, Qt::LeftButton);
    auto* w = dynamic_cast<Window*>(SharedPickerWindow());
    EXPECT_TRUE(w && w->isVisible());
    return *w;
  }
  void Type(TActionMemo& memo, const char* keys)
  {
    memo.setFocus();
    QTest::keyClicks(&memo, keys);
  }
  void ChooseMacro(const std::string& key, int row)
  {
    dialogs.ChooseMacro->ModelKey = key;
    QTimer::singleShot(0, dialogs.ChooseMacro.get(), [this, row] {
      platform::VirtualStringTree* t = dialogs.ChooseMacro->VirtualStringTree1;
      t->SetFocusedNode(t->Child(nullptr, uint32_t(row)));
      dialogs.ChooseMacro->BtnOk->click();
    });
  }
};

TEST_F(ActionEditorTest, SmsMemoEditsTheTextAndCancelRestoresIt)
{
  VActionSMS& sms = Add<VActionSMS>(*listA, "Hi");
  root.RequestAccept();
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  Shot(w, "sms-editor.png");
  EXPECT_EQ(w.Memo1->toPlainText(), "Hi");
  EXPECT_EQ(w.LabelMain->text(), "SMS text:");
  EXPECT_EQ(w.windowTitle().toStdString(), "Zaslat u\xc5\xbeivatel\xc5\xafm");
  EXPECT_TRUE(w.BtnPreview->isEnabled());
  EXPECT_EQ(w.focusWidget(), w.Memo1);
  w.Memo1->moveCursor(QTextCursor::End);
  Type(*w.Memo1, "!");
  EXPECT_EQ(sms.Text(), "Hi!");
  EXPECT_EQ(w.Memo1->FontColour(), clBlue);
  EXPECT_FALSE(sms.IsAccepted());
  Type(*w.Memo1, "{");  // held as given, though only the GSM alphabet's extension has it
  EXPECT_EQ(sms.Text(), "Hi!{");
  EXPECT_EQ(w.Memo1->FontColour(), clBlue);
  w.BtnCancel->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(sms.Text(), "Hi");
  EXPECT_FALSE(w.Memo1->isEnabled());
  EXPECT_TRUE(dialogs.ActionList->isVisible());
}

// The SMS memo shows and takes the device's text (its code page, whatever the interface's): a
// letter the device lacks becomes its plain letter, a character without one is refused (the text in
// force holds, the memo's text stays red); OK shows the text taken and tells either once.
struct MemoCase {
  const char* name;
  int uiCodePage;
  const char* stored;  // the device's bytes
  const char* shown;   // UTF-8
  const char* typed;   // UTF-8, replacing the text
  const char* taken;   // the device's bytes
  bool red;
  bool told;           // one box at OK, quoting the typed text
};

class SmsMemoTexts : public ActionEditorTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(SmsMemoTexts, ShowAndTakeTheDevicesText)
{
  const MemoCase& c = GetParam();
  kxtest::LanguageState language;
  platform::SetUiCodePage(c.uiCodePage);
  VActionSMS& sms = Add<VActionSMS>(*listA, c.stored);
  root.RequestAccept();
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  Shot(w, (std::string("sms-memo-") + c.name + ".png").c_str());
  EXPECT_EQ(w.Memo1->toPlainText(), QString::fromUtf8(c.shown));
  w.Memo1->selectAll();
  Type(*w.Memo1, "");
  TypeMemoText(w.Memo1, QString::fromUtf8(c.typed));
  EXPECT_EQ(sms.Text(), c.taken);
  EXPECT_EQ(w.Memo1->FontColour() == clRed, c.red);
  svc.window.boxes.clear();
  boxes.Expect("", platform::IDYES); // no recipient: taken all the same
  w.BtnOK->click();
  EXPECT_TRUE(Tree().Text(Row(0), 0).ends_with(": " + platform::DeviceToUi(c.taken))) << Tree().Text(Row(0), 0);
  ASSERT_EQ(svc.window.boxes.size(), c.told ? 1u : 0u);
  if (c.told) {
    const QString box = platform::UiToQString(svc.window.boxes[0].text);
    EXPECT_TRUE(box.contains(QString::fromUtf8(c.typed))) << box.toStdString();
    // A text taken is quoted as the device holds it.
    if (!c.red) {
      EXPECT_TRUE(box.contains(platform::UiToQString(platform::DeviceToUi(c.taken)))) << box.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SmsMemoTexts,
    ::testing::Values(MemoCase{"CzechUnderEnglish", 1252, "Dve\xF8" "e otev\xF8" "eny", "Dveře otevřeny", "Åsa",
                               "Asa", false, true},
                      MemoCase{"SwedishUnderCzech", 1250, "Hi", "Hi", "på gården", "pa garden", false, true},
                      MemoCase{"PlainUnderSwedish", 1252, "Hi", "Hi", "Hej Eva!", "Hej Eva!", false, false},
                      MemoCase{"NoPlainLetter", 1250, "Hi", "Hi", "Eva ✓", "Hi", true, true},
                      // Each letter the device's code page has is held as typed, whatever the GSM
                      // alphabet has; only "å" becomes "a", and the box says so.
                      MemoCase{"EveryLetterUnderCzech", 1250, "Hi", "Hi", "Straße Dveře A€B åsa",
                               "Stra\xDF" "e Dve\xF8" "e A\x80" "B asa", false, true},
                      MemoCase{"EveryLetterUnderSwedish", 1252, "Hi", "Hi", "Straße Dveře A€B åsa",
                               "Stra\xDF" "e Dve\xF8" "e A\x80" "B asa", false, true},
                      MemoCase{"ComposedUnderEnglish", 1252, "Hi", "Hi", "Bra\xCC\x81na otevr\xCC\x8C" "ena",
                               "Br\xE1na otev\xF8" "ena", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionEditorTest, SmsOkKeepsTheTextUntilTheListCommits)
{
  VActionSMS& sms = Add<VActionSMS>(*listA, "");
  root.RequestAccept();
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  Type(*w.Memo1, "Door");
  boxes.Expect("", platform::IDYES);
  w.BtnOK->click();
  EXPECT_EQ(sms.Text(), "Door");
  EXPECT_EQ(Tree().Text(Row(0), 0), "SMS pro 0 u\x9eivatel\xf9: Door");
  QTest::mouseClick(dialogs.ActionList->BtnOk, Qt::LeftButton);
  EXPECT_EQ(sms.CommittedText(), "Door");
}

// OK on an action nobody receives asks first: No keeps the editor open, Yes takes it; with a
// recipient nothing is asked.
TEST_F(ActionEditorTest, OkOnAnActionWithoutRecipientsAsksFirst)
{
  VActionSMS& sms = Add<VActionSMS>(*listA, "");
  root.RequestAccept();
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  Type(*w.Memo1, "Door");
  boxes.Expect("", platform::IDNO);
  w.BtnOK->click();
  EXPECT_TRUE(w.isVisible());
  boxes.Expect("", platform::IDYES);
  w.BtnOK->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(sms.Text(), "Door");
  TFormKX6actSMS& again = OpenEditor<TFormKX6actSMS>();
  again.VSTAvailable->SetSelected(again.VSTAvailable->Child(nullptr, 0), true);
  again.BtnSelect->click();
  again.BtnOK->click();
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(ActionEditorTest, MacroLeavesTheChannelDigitSelected)
{
  Add<VActionSMS>(*listA, "");
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  ChooseMacro("KXA7X", 2);
  w.BBtnMacro->click();
  EXPECT_EQ(w.Memo1->toPlainText(), "[DOUT1 NAME]");
  EXPECT_EQ(w.Memo1->textCursor().selectionStart(), 5);
  EXPECT_EQ(w.Memo1->textCursor().selectedText(), "1");

  w.Memo1->moveCursor(QTextCursor::End);
  ChooseMacro("KX6v3", 4);
  w.BBtnMacro->click();
  EXPECT_EQ(w.Memo1->toPlainText(), "[DOUT1 NAME][SIGNAL]");
  EXPECT_FALSE(w.Memo1->textCursor().hasSelection());
  EXPECT_EQ(w.Memo1->textCursor().position(), 20);
  EXPECT_EQ(static_cast<VActionSMS*>(listA->Actions()[0])->Text(), "[DOUT1 NAME][SIGNAL]");
}

TEST_F(ActionEditorTest, PreviewShowsTheMessage)
{
  Add<VActionSMS>(*listA, "Alarm [SIGNAL]");
  TFormKX6actSMS& w = OpenEditor<TFormKX6actSMS>();
  boxes.Expect("Alarm 81%", 1);
  QTest::mouseClick(w.BtnPreview, Qt::LeftButton);
  ASSERT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ActionEditorTest, ToneMemoKeepsTonesOnlyAndPlaysThem)
{
  VActionDTMF& dtmf = Add<VActionDTMF>(*listA, "");
  TFormKX6actDTMF& w = OpenEditor<TFormKX6actDTMF>();
  Shot(w, "dtmf-editor.png");
  EXPECT_TRUE(w.BBtnPlay->isEnabled());
  Type(*w.Memo2, "12ab");
  EXPECT_EQ(dtmf.Text(), "12AB");
  // A character that is no tone refuses the text whole, never dropped: the text in force holds.
  Type(*w.Memo2, " x");
  EXPECT_EQ(dtmf.Text(), "");
  EXPECT_EQ(w.Memo2->FontColour(), clRed);
  w.Memo2->clear();
  Type(*w.Memo2, "12ab");
  QTest::mouseClick(w.BBtnPlay, Qt::LeftButton);
  EXPECT_EQ(sound.loaded, std::vector<std::string>{"AudioLoop1"});
  EXPECT_EQ(sound.played, std::vector<std::string>{"AudioLoop1"});
  EXPECT_EQ(sound.bytes, 44u + 7u * 42336u);

  w.Memo2->clear();
  Type(*w.Memo2, "123456789012345678901234567890123");
  EXPECT_EQ(w.Memo2->toPlainText().size(), TFormKX6actDTMF::MaxTones);
  EXPECT_EQ(dtmf.Text().size(), size_t(TFormKX6actDTMF::MaxTones));
  boxes.Expect("", platform::IDYES);
  w.BtnOK->click();
  EXPECT_FALSE(w.BBtnPlay->isEnabled());
}

TEST_F(ActionEditorTest, ALongerToneStringFromAFileStaysWhole)
{
  const std::string tones(35, '5');
  VActionDTMF& dtmf = Add<VActionDTMF>(*listA, tones);
  TFormKX6actDTMF& w = OpenEditor<TFormKX6actDTMF>();
  EXPECT_EQ(w.Memo2->toPlainText().size(), 35);
  w.Memo2->moveCursor(QTextCursor::End);
  Type(*w.Memo2, "1");
  EXPECT_EQ(dtmf.Text(), tones);
  boxes.Expect("", platform::IDYES);
  w.BtnOK->click();
  EXPECT_EQ(dtmf.Text(), tones);
}

TEST_F(ActionEditorTest, DominoHasItsOwnWindowClass)
{
  Add<VActionDomino>(*listA, "*");
  TFormKX6actDomino& w = OpenEditor<TFormKX6actDomino>();
  EXPECT_TRUE(w.IsFormClass("TFormKX6actDomino"));
  EXPECT_FALSE(w.IsFormClass("TFormKX6actDTMF"));
  EXPECT_EQ(w.Memo2->toPlainText(), "*");
  w.BtnCancel->click();
}

TEST_F(ActionEditorTest, DeletingTheEditedActionLeavesTheControlsAlone)
{
  Add<VActionSMS>(*listA, "x");
  Add<VActionSMS>(*listA, "y");
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Select({0});
  QTest::mouseClick(dialogs.ActionList->BtnRem, Qt::LeftButton);
  EXPECT_EQ(Tree().RootNodeCount(), 1u);
  QTest::mouseClick(dialogs.ActionList->BBtnDetails, Qt::LeftButton);
  auto* w = dynamic_cast<TFormKX6actSMS*>(SharedPickerWindow());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Memo1->toPlainText(), "y");
  w->BtnCancel->click();
}

} // namespace
