/*
 * Drives VSettingWord values through their edit and combo bindings, and checks both directions:
 * text typed into a control against the word, and the word against the text shown. The fixture's
 * helpers hang words on the shared root and controls on the shared window. A typed text the
 * binding can take reaches the word at once; RequestAccept on the root then rewrites the controls
 * in their normal form, so the tests accept before they compare shown texts.
 */
#include "BindingTestSupport.h"
#include "support/LanguageState.h"

#include "foundation/ZelFormatSettings.h"
#include "model/ValueCodings.h"
#include "model/VSettingWord.h"
#include "model/ui/VSettingWordBindings.h"

#include <QComboBox>
#include <QLineEdit>

using namespace kxtest;

namespace {

class WordBindingsTest : public BindingTest {
protected:
  // The root owns the word, so the returned reference holds as long as the root keeps it, and the
  // root's accept, refresh and revert reach it.
  VSettingWord& NewWord() { return root.Add(std::make_unique<VSettingWord>()); }
  QLineEdit* NewEdit() { return new QLineEdit(&window); }
  // A log time on a new word, shown in hours, minutes and seconds edits.
  struct LogTime {
    VSettingWord& word;
    VSettingWord2LogTime& binding;
    QLineEdit *h, *m, *s;
  };
  LogTime NewLogTime()
  {
    VSettingWord& word = NewWord();
    auto& binding = word.MakeDependant<VSettingWord2LogTime>();
    LogTime t{word, binding, NewEdit(), NewEdit(), NewEdit()};
    // The hours edit goes in as the binding's main control; minutes and seconds are attached as a
    // pair.
    binding.AttachControl(t.h);
    binding.AttachMinSecEdits(t.m, t.s);
    return t;
  }
};

} // namespace

TEST_F(WordBindingsTest, LogTimeInThreeEdits)
{
  auto [word, binding, h, m, s] = NewLogTime();
  root.RequestAccept();
  EXPECT_EQ(word.GetValue(), LogTimeDefaultCode);  // the preset accepted value
  EXPECT_EQ(s->text(), "0.1");

  s->setText("0");
  m->setText("1");
  EXPECT_EQ(word.GetValue(), 0x2580);
  root.RequestAccept();
  EXPECT_EQ(h->text(), "0");
  EXPECT_EQ(m->text(), "1");
  EXPECT_EQ(s->text(), "00.0");

  h->setText("2209");
  EXPECT_EQ(word.GetValue(), 0x2580);  // too long: the value stays, the edits turn red
  root.Refresh();
  // Only the hours were mistyped, yet the minutes edit is checked: the three edits form one time
  // and share its error.
  EXPECT_EQ(FontColour(m), kRed);

  TextElement element;
  binding.SetXmlNode(&element);
  // The revert drops the refused "2209", so the save writes the accepted time, 0 h 1 min.
  root.RequestRevert();
  binding.SaveToXml();
  EXPECT_EQ(element.text, "0:1:00.0");

  binding.DetachControl();
  EXPECT_TRUE(m->isHidden());
  EXPECT_TRUE(h->isHidden());
  EXPECT_TRUE(s->text().isEmpty());
}

// Under a language that writes "0,1", the seconds show and take its comma (a dot is still taken);
// the word and the file hold the same as under any other language.
TEST_F(WordBindingsTest, LogTimeShowsTheLanguagesDecimalSeparator)
{
  const LanguageState kept;
  TZelFormatSettings comma = ZelFormatSettings();
  comma.DecimalSeparator = ',';
  SetZelFormatSettings(comma);
  auto [word, binding, h, m, s] = NewLogTime();
  root.RequestAccept();
  EXPECT_EQ(s->text(), "0,1");
  EXPECT_NE(FontColour(s), kRed);
  bool error = false;
  for (const char* typed : {"2,5", "2.5"}) {
    s->setText(QString::fromLatin1(typed));
    root.RequestAccept();
    // The expected word is encoded from "2.5" in both passes. In the second the word does not
    // change, yet the typed dot must still be shown as a comma.
    EXPECT_EQ(word.GetValue(), EncodeLogTime("0", "0", "2.5", error)) << typed;
    EXPECT_EQ(s->text(), "2,5") << typed;
    EXPECT_NE(FontColour(s), kRed) << typed;
  }
  TextElement element;
  binding.SetXmlNode(&element);
  binding.SaveToXml();
  EXPECT_EQ(element.text, "0:0:2.5");
}

TEST_F(WordBindingsTest, DaysAndHours)
{
  VSettingWord& word = NewWord();
  auto& binding = word.MakeDependant<VSettingWord2LogTimeDH>();
  QLineEdit *d = NewEdit(), *h = NewEdit();
  binding.AttachControl(d);
  binding.AttachHoursEdit(h);
  root.RequestAccept();
  EXPECT_EQ(word.GetValue(), 13509);
  EXPECT_EQ(d->text(), "1");
  EXPECT_EQ(h->text(), "0");
  d->setText("0");
  h->setText("25");
  root.RequestAccept();
  // 25 hours carry over into the days: 25 = 1 * 24 + 1, shown as 1 and 1.
  EXPECT_EQ(d->text(), "1");
  EXPECT_EQ(h->text(), "1");
}

TEST_F(WordBindingsTest, BaudRateCombo)
{
  VSettingWord& word = NewWord();
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  combo->addItems({"9600", "57600", "115200"});
  word.MakeDependant<VSettingWord2Baudrate>(combo);
  word.SetValue(0xFFFA);
  root.RequestAccept();
  EXPECT_EQ(combo->currentText(), "115200");
  // A rate the device cannot use is not replaced by the nearest one: it stays red and pending.
  combo->setEditText("10000");
  EXPECT_EQ(BaudWordToText(word.GetValue()), "115200");
  root.Refresh();
  EXPECT_EQ(FontColour(combo->lineEdit()), kRed);
  // Accepting neither takes the refused rate nor wipes it: the combo keeps "10000" while the word
  // still reads as 115200.
  root.RequestAccept();
  EXPECT_EQ(combo->currentText(), "10000");
  EXPECT_EQ(FontColour(combo->lineEdit()), kRed);
  EXPECT_EQ(BaudWordToText(word.GetValue()), "115200");
  combo->setEditText("57600");
  root.RequestAccept();
  EXPECT_EQ(BaudWordToText(word.GetValue()), "57600");
  EXPECT_NE(FontColour(combo->lineEdit()), kRed);
}

TEST_F(WordBindingsTest, CreditLevel)
{
  VSettingWord& word = NewWord();
  QLineEdit* edit = NewEdit();
  const WordIntervalScale s = CreditLevelScale();
  auto& binding =
      word.MakeDependant<VSettingWord2IntervalShrinked>(edit, s.suffix, s.decimals, s.editMin, s.editMax, s.wordMin, s.wordMax);
  word.SetValue(0x8300);
  root.RequestAccept();
  EXPECT_EQ(edit->text(), "-3200.00");
  // Disabled before the second edit is attached, so that edit can only get its state from the
  // binding.
  binding.SetEnabled(false);
  QLineEdit* other = NewEdit();
  binding.AttachControl(other);
  EXPECT_FALSE(other->isEnabled());  // the stored enabled state, not always on
}
