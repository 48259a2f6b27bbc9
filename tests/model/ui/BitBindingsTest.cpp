/*
 * Checks the bindings that tie one bit of a byte setting to a check box, a two-item combo box, the
 * enabled state of a widget or an XML text. An edit in a widget reaches the bit at once and
 * through it the byte, while a value loaded into the bit reaches the widget when the tree is
 * accepted. The XML side works without a widget as well.
 */
#include "BindingTestSupport.h"

#include "model/VSettingByte.h"
#include "model/ui/VSettingBitBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace kxtest;

namespace {

// Gives each test a byte in the tree with its bits as a dependant. The tree owns both, so the raw
// pointers stay good for the length of a test.
class BitBindingsTest : public BindingTest {
protected:
  BitBindingsTest()
  {
    byte = &root.Add(std::make_unique<VSettingByte>());
    bits = &byte->MakeDependant<VSettingBitByte>();
  }
  VSettingBit& Bit(int i) { return *bits->GetBit(i); }
  VSettingByte* byte;
  VSettingBitByte* bits;
};

} // namespace

TEST_F(BitBindingsTest, CheckXmlTexts)
{
  // No check box is given, as loading and saving XML do not need one.
  auto& check = Bit(0).MakeDependant<VSettingBit2Check>(nullptr, BitCheckTexts{});
  TextElement element;
  check.SetXmlNode(&element);
  // What does not read keeps the bit as it was and is reported.
  enum { Off, On, Kept };
  const struct {
    const char* text;
    int bit;
  } cases[] = {{"true", On},   {"TRUE", On},   {"True", On}, {"1", On},   {"False", Off},
               {"false", Off}, {"0", Off},     {"yes", Kept}, {"", Kept}, {"Truee", Kept}};
  // Both starting values are tried, because a kept bit would look just like a read "false" or
  // "true" with one alone.
  for (const bool before : {false, true})
    for (const auto& c : cases) {
      Bit(0).LoadValue(before);
      root.RequestAccept();
      element.text = c.text;
      std::vector<TLoadProblem> problems;
      {
        // Collects the problems reported while it lives; the vector is outside the block so that
        // it can be counted afterwards. Unreadable text still lets LoadFromXml return true and
        // shows up here.
        LoadProblemScope scope(problems);
        EXPECT_TRUE(check.LoadFromXml());
      }
      EXPECT_EQ(Bit(0).GetValue(), c.bit == Kept ? before : c.bit == On) << c.text;
      EXPECT_EQ(problems.size(), c.bit == Kept ? 1u : 0u) << c.text;
    }
  Bit(0).LoadValue(false);
  root.RequestAccept();
  check.SaveToXml();
  EXPECT_EQ(element.text, "False");
}

TEST_F(BitBindingsTest, InvertedCheckBox)
{
  auto* box = new QCheckBox(&window);
  // The last argument inverts the box: a set bit leaves it unchecked, and the click that checks it
  // clears the bit.
  Bit(2).MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}, false, true);
  Bit(2).LoadValue(true);
  root.RequestAccept();
  EXPECT_FALSE(box->isChecked());
  box->click();
  EXPECT_FALSE(Bit(2).GetValue());
  EXPECT_EQ(byte->GetValue(), 0);
}

TEST_F(BitBindingsTest, CheckTextsWithParameters)
{
  auto* box = new QCheckBox(&window);
  BitCheckTexts texts;
  texts.hintKey = "HintDigInLH";
  texts.hintDefault = "Vstup č. %1";
  // Takes the place of %1 in the hint and, at creation, in the caption too.
  texts.hintParam = "3";
  texts.captionKey = "DigIn";
  texts.captionDefault = "Vstup %1";
  auto& check = Bit(0).MakeDependant<VSettingBit2Check>(box, texts);
  EXPECT_EQ(box->toolTip(), QString::fromUtf8("Vstup č. 3"));
  // Despite its name, the call changes the tool tip here.
  check.SetCaptionParameter("4");
  EXPECT_EQ(box->toolTip(), QString::fromUtf8("Vstup č. 4"));
  EXPECT_EQ(box->text(), QString::fromUtf8("Vstup 3"));  // the caption keeps its parameter
  EXPECT_EQ(check.getAsText("", 0), "Ne");
}

TEST_F(BitBindingsTest, ComboOfTwoItems)
{
  auto* combo = new QComboBox(&window);
  auto& binding = Bit(1).MakeDependant<VSettingBit2TComboIndex>(combo, true, "Mode");
  // The items get their texts in the language pass, so the box is empty to a user until this has
  // run.
  root.RunLanguagePass();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "True");
  root.RequestAccept();
  EXPECT_EQ(combo->currentIndex(), 1);  // inverted: the bit 0 selects item 1
  // Choosing item 0 sets the bit through the inversion; it is bit 1, so the byte becomes 2.
  combo->setCurrentIndex(0);
  EXPECT_TRUE(Bit(1).GetValue());
  EXPECT_EQ(byte->GetValue(), 2);

  TextElement element;
  binding.SetXmlNode(&element);
  binding.SaveToXml();
  EXPECT_EQ(element.text, "True");  // written as it is, without the inversion
  root.RequestAccept();
  // The check box binding reads this spelling as true; the combo box wants the exact item text.
  element.text = "TRUE";  // not a text of the combo box: the bit stays
  binding.LoadFromXml();
  EXPECT_TRUE(Bit(1).GetValue());
  element.text = "False";
  binding.LoadFromXml();
  EXPECT_FALSE(Bit(1).GetValue());
  element.text = "True";
  binding.LoadFromXml();
  EXPECT_TRUE(Bit(1).GetValue());
  // A value from XML is a new edit that still waits for an accept.
  EXPECT_FALSE(Bit(1).IsAccepted());
}

TEST_F(BitBindingsTest, EnableFollowsTheBit)
{
  auto* edit = new QLineEdit(&window);
  // The second argument is the bit value that enables the widget, so a cleared bit enables the
  // field and a set one disables it.
  Bit(3).MakeDependant<VSettingBit2Enable>(edit, false);
  root.RequestAccept();
  EXPECT_TRUE(edit->isEnabled());
  Bit(3).LoadValue(true);
  root.RequestAccept();
  EXPECT_FALSE(edit->isEnabled());
}
