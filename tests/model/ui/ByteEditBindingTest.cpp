#include "BindingTestSupport.h"

#include "model/VSettingByte.h"
#include "model/VSettingWord.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingWordBindings.h"
#include "support/RefusedControls.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <functional>
#include <vector>

using namespace kxtest;

namespace {

class ByteEditTest : public BindingTest {
protected:
  VSettingByte& NewByte(uint8_t value)
  {
    auto& b = root.Add(std::make_unique<VSettingByte>());
    b.LoadValue(value);
    return b;
  }
  QLineEdit* NewEdit(int top = 10)
  {
    auto* e = new QLineEdit(&window);
    e->setGeometry(10, top, 100, 20);
    return e;
  }
};

} // namespace

TEST_F(ByteEditTest, UnreadableTextTurnsRedAndKeepsTheValue)
{
  VSettingByte& byte = NewByte(12);
  QLineEdit* edit = NewEdit();
  QLineEdit* other = NewEdit(40);
  byte.MakeDependant<VSettingByte2Interval>(edit, " s", 0, 0, 255);
  Show();
  root.RequestAccept();
  EXPECT_EQ(edit->text(), "12 s");
  EXPECT_EQ(FontColour(edit), kBlack);

  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "abc");
  root.Refresh();
  EXPECT_EQ(byte.GetValue(), 12);
  EXPECT_EQ(edit->text(), "abc");
  EXPECT_EQ(FontColour(edit), kRed);
  KeepForReview(window.grab().toImage(), "interval-edit-red.png");

  // Escape reverts: the value's own text comes back in the normal colour.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "12 s");
  EXPECT_EQ(edit->selectedText(), "12 s");

  // A good text is taken at once; Enter accepts it.
  edit->selectAll();
  QTest::keyClicks(edit, "30");
  EXPECT_EQ(byte.GetValue(), 30);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), "30 s");
  EXPECT_EQ(FontColour(edit), kBlack);
  EXPECT_TRUE(byte.IsAccepted());

  // Leaving the edit commits as well.
  edit->selectAll();
  QTest::keyClicks(edit, "45");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(edit->text(), "45 s");
  EXPECT_TRUE(byte.IsAccepted());

  // A number above the range is not pulled to the limit: left, it stays as typed, red and pending.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "300");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(byte.GetValue(), 45);
  EXPECT_EQ(edit->text(), "300");
  EXPECT_EQ(FontColour(edit), kRed);
}

// A number a binding cannot hold, typed and left, is neither pulled to its nearest limit nor put
// back: it stays as typed, red and pending, the value in force holds and the search before a write
// names the field; Escape brings the value in force back.
TEST_F(ByteEditTest, NumbersOutsideTheRangeStayPendingAndAreFound)
{
  struct Case {
    const char* typed;
    const char* shown;  // the value in force
    std::function<QLineEdit*()> make;
  };
  const auto byteEdit = [this](uint8_t value, auto bind) {
    return [this, value, bind] {
      VSettingByte& byte = NewByte(value);
      QLineEdit* edit = NewEdit();
      bind(byte, edit);
      return edit;
    };
  };
  const auto interval = [](VSettingByte& b, QLineEdit* e) { b.MakeDependant<VSettingByte2Interval>(e, "", 0, 1, 30); };
  const auto signedInterval = [](VSettingByte& b, QLineEdit* e) { b.MakeDependant<VSettingByte2Interval2>(e, -50, 50); };
  const auto bcd = [](VSettingByte& b, QLineEdit* e) { b.MakeDependant<VSettingByte2IntervalBCD>(e, 0, 59); };
  const auto shrinked = [](VSettingByte& b, QLineEdit* e) {
    b.MakeDependant<VSettingByte2IntervalShrinked>(e, 0, 100, " %", 0, 0, 200);
  };
  const auto tenths = [](VSettingByte& b, QLineEdit* e) { b.MakeDependant<VSettingByte2Tenths>(e, " V"); };
  const auto validity = [](VSettingByte& b, QLineEdit* e) { b.MakeDependant<VSettingByte2ValidityPeriod>(e); };
  const auto credit = [this] {
    VSettingWord& word = root.Add(std::make_unique<VSettingWord>());
    word.SetValue(100);
    QLineEdit* edit = NewEdit();
    const WordIntervalScale s = CreditLevelScale();
    word.MakeDependant<VSettingWord2IntervalShrinked>(edit, s.suffix, s.decimals, s.editMin, s.editMax, s.wordMin,
                                                      s.wordMax);
    return edit;
  };
  const std::vector<Case> cases = {
      {"40", "20", byteEdit(20, interval)},       {"0", "20", byteEdit(20, interval)},
      {"x", "20", byteEdit(20, interval)},        {"-60", "-5", byteEdit(0xFB, signedInterval)},
      {"51", "-5", byteEdit(0xFB, signedInterval)}, {"60", "12", byteEdit(0x12, bcd)},
      {"101", "50 %", byteEdit(100, shrinked)},   {"-1", "50 %", byteEdit(100, shrinked)},
      {"25.6", "2.5 V", byteEdit(25, tenths)},    {"3200.1", "10.00", credit},
      // Between the steps of the code (5 and 6 weeks), and past its 63 weeks.
      {"40", "3", byteEdit(169, validity)},      {"70w", "3", byteEdit(169, validity)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = c.make();
    root.RequestAccept();
    ASSERT_EQ(edit->text(), c.shown);
    edit->setText(c.typed);
    ControlEvents::Of(edit).Exit();
    EXPECT_EQ(edit->text(), c.typed);
    EXPECT_EQ(FontColour(edit), kRed);
    EXPECT_EQ(RefusedControls(root), std::vector<QWidget*>{edit});
    // Another commit leaves it as it is; Escape brings the value in force back.
    root.RequestAccept();
    EXPECT_EQ(edit->text(), c.typed);
    char escape = 27;
    ControlEvents::Of(edit).OnKeyPress(escape);
    EXPECT_EQ(edit->text(), c.shown);
    EXPECT_NE(FontColour(edit), kRed);
    EXPECT_TRUE(RefusedControls(root).empty());
    delete edit;
  }
}

TEST_F(ByteEditTest, AcceptedValueDifferingFromCommittedShowsBlue)
{
  // A rule that moves the byte in the constraint rounds, as the threshold rules do.
  struct Rule : VSettingByteDependant {
    using VSettingByteDependant::VSettingByteDependant;
    uint8_t GetValue() override { return 0; }
    bool SetValue(uint8_t) override { return false; }
    bool ApplyConstraint() override { return on && static_cast<VSettingByte*>(Parent())->SetValue(0xFB); }
    bool on = false;
  };
  VSettingByte& byte = NewByte(5);
  QLineEdit* edit = NewEdit();
  auto& binding = byte.MakeDependant<VSettingByte2Interval2>(edit, -50, 50);
  auto& rule = byte.MakeDependant<Rule>();
  root.RequestAccept();
  EXPECT_EQ(FontColour(edit), kBlack);
  rule.on = true;
  byte.MarkForRefresh();
  root.Refresh();
  EXPECT_EQ(edit->text(), "-5");
  EXPECT_TRUE(binding.DiffersFromAccepted());
  EXPECT_EQ(FontColour(edit), kBlue);
  root.RequestAccept();
  EXPECT_EQ(FontColour(edit), kBlack);
}

TEST_F(ByteEditTest, OwnWritesAreNotTakenAsEdits)
{
  VSettingByte& byte = NewByte(1);
  QLineEdit* edit = NewEdit();
  byte.MakeDependant<VSettingByte2Tenths>(edit, " V");
  root.RequestAccept();
  svc.window.saved.clear();
  byte.LoadValue(25);
  root.RequestAccept();
  EXPECT_EQ(edit->text(), "2.5 V");
  EXPECT_TRUE(svc.window.saved.empty());  // no change came back from the control
}

TEST_F(ByteEditTest, ValidityPeriodUsesTheLanguagesUnitLetters)
{
  svc.window.hasLanguage = true;
  svc.window.language.texts["General/TimeUnitNames"] = "wYMDhms";
  VSettingByte& byte = NewByte(197);
  QLineEdit* edit = NewEdit();
  byte.MakeDependant<VSettingByte2ValidityPeriod>(edit);
  root.RequestAccept();
  EXPECT_EQ(edit->text(), "5w");
  edit->setText("90m");
  EXPECT_EQ(byte.GetValue(), 17);
  edit->setText("1");
  EXPECT_EQ(byte.GetValue(), 167);
  // A new language writes the value with its own unit letters.
  byte.LoadValue(197);
  root.RequestAccept();
  svc.window.language.texts["General/TimeUnitNames"] = "tRMDhms";
  root.RunLanguagePass();
  EXPECT_EQ(edit->text(), "5t");
}

TEST_F(ByteEditTest, XmlRoundTripAndBadText)
{
  VSettingByte& byte = NewByte(0x12);
  auto& binding = byte.MakeDependant<VSettingByte2IntervalBCD>(nullptr, 0, 59);
  TextElement element("45");
  binding.SetXmlNode(&element);
  EXPECT_TRUE(root.DoPass(spLoadFromXml));
  EXPECT_EQ(byte.GetValue(), 0x45);
  EXPECT_FALSE(byte.IsAccepted());
  element.text = "x";
  EXPECT_FALSE(binding.LoadFromXml());
  EXPECT_EQ(byte.GetValue(), 0x45);
  root.RequestAccept();
  element.text.clear();
  root.DoPass(spSaveToXml);
  EXPECT_EQ(element.text, "45");
}

TEST_F(ByteEditTest, AttachDetachAndOwnership)
{
  VSettingByte& byte = NewByte(7);
  QPointer<QLineEdit> first = NewEdit();
  QPointer<QLineEdit> second = NewEdit(40);
  auto& binding = byte.MakeDependant<VSettingByte2Interval>(first, "", 0, 0, 255);
  root.RequestAccept();
  binding.AttachControl(second);
  EXPECT_EQ(second->text(), "7");
  first->setText("99");  // the old edit no longer feeds the byte
  EXPECT_EQ(byte.GetValue(), 7);

  binding.DetachControl();
  EXPECT_TRUE(second->text().isEmpty());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_TRUE(second->isHidden());
  second->setText("5");
  EXPECT_EQ(byte.GetValue(), 7);

  // Destroying the binding frees the control it holds, but only once.
  binding.AttachControl(second);
  delete first.data();
  auto owned = byte.RemoveDependant(&binding);
  owned.reset();
  EXPECT_TRUE(second.isNull());

  // A control its parent destroyed first is not freed again.
  QLineEdit* third = NewEdit();
  auto& b2 = byte.MakeDependant<VSettingByte2Interval>(third, "", 0, 0, 255);
  delete third;
  root.RequestAccept();
  byte.RemoveDependant(&b2).reset();
}

TEST_F(ByteEditTest, ButButEdit)
{
  VSettingByte& byte = NewByte(0);
  auto* zero = new QRadioButton(&window);
  auto* number = new QRadioButton(&window);
  QLineEdit* edit = NewEdit();
  byte.MakeDependant<VSettingByte2ButButEdit>(zero, number, edit, 100);
  Show();
  root.RequestAccept();
  EXPECT_TRUE(zero->isChecked());
  EXPECT_FALSE(edit->isEnabled());

  number->click();
  EXPECT_TRUE(edit->isEnabled());
  edit->setText("5");
  EXPECT_EQ(byte.GetValue(), 5);
  root.RequestAccept();
  EXPECT_TRUE(number->isChecked());
  zero->click();
  EXPECT_EQ(byte.GetValue(), 0);
}

// A focused edit destroyed by its parent while its text is pending: the binding forgets it and
// the tree goes on.
TEST_F(ByteEditTest, FocusedEditDestroyedByItsParent)
{
  VSettingByte& byte = NewByte(3);
  auto* panel = new QWidget(&window);
  auto* edit = new QLineEdit(panel);
  auto& binding = byte.MakeDependant<VSettingByte2Interval>(edit, "", 0, 0, 255);
  Show();
  root.RequestAccept();
  edit->setFocus();
  QApplication::processEvents();
  edit->setText("9");
  delete panel;
  QApplication::processEvents();
  EXPECT_EQ(binding.Edit(), nullptr);
  root.RequestAccept();
  EXPECT_EQ(byte.GetValue(), 9);
  EXPECT_TRUE(byte.IsAccepted());
}

// A refused edit is the user's to take back: Escape in another field leaves it as typed, red and
// pending, so that Write still names it; its own Escape brings the value in force back. A time of
// three boxes is named by its first box with what all three hold.
TEST_F(ByteEditTest, EscapeElsewhereLeavesARefusedEditForWriteToName)
{
  VSettingByte& first = NewByte(20);
  VSettingByte& second = NewByte(5);
  QLineEdit* refused = NewEdit(10);
  QLineEdit* other = NewEdit(40);
  first.MakeDependant<VSettingByte2Interval>(refused, "", 0, 1, 30);
  second.MakeDependant<VSettingByte2Interval>(other, "", 0, 1, 30);
  VSettingWord& word = root.Add(std::make_unique<VSettingWord>());
  std::array<QLineEdit*, 3> time{NewEdit(70), NewEdit(70), NewEdit(70)};
  auto& delay = word.MakeDependant<VSettingWord2LogTime>();
  delay.AttachControl(time[0]);
  delay.AttachMinSecEdits(time[1], time[2]);
  root.RequestAccept();
  refused->setText("40");
  ControlEvents::Of(refused).Exit();
  const QString minutes = time[1]->text();
  time[1]->setText("99");
  ControlEvents::Of(time[1]).Exit();
  ASSERT_EQ(RefusedControls(root), (std::vector<QWidget*>{refused, time[0]}));
  const std::vector<TRefusedEdit> named = RefusedEdits(root);
  EXPECT_EQ(named[1].typed, (time[0]->text() + ":99:" + time[2]->text()).toStdString());

  other->setText("7");
  char escape = 27;
  ControlEvents::Of(other).OnKeyPress(escape);
  EXPECT_EQ(other->text(), "5");
  EXPECT_EQ(refused->text(), "40");
  EXPECT_EQ(FontColour(refused), kRed);
  EXPECT_EQ(time[1]->text(), "99");
  EXPECT_EQ(RefusedControls(root), (std::vector<QWidget*>{refused, time[0]}));
  EXPECT_EQ(first.GetValue(), 20);

  escape = 27;
  ControlEvents::Of(refused).OnKeyPress(escape);
  EXPECT_EQ(refused->text(), "20");
  escape = 27;
  ControlEvents::Of(time[1]).OnKeyPress(escape);
  EXPECT_EQ(time[1]->text(), minutes);
  EXPECT_TRUE(RefusedControls(root).empty());
}
