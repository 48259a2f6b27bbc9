/*
 * Writes byte-string settings into a byte image, measures and reads them back, and checks how they
 * report changes. A value goes in with SetValue, and the setting's layout node, reached through
 * GetEep, turns it into image bytes. Measure must come before Read, since Read is told the length
 * that Measure found. Clearable strings also depend on a bit setting, and change marks reach the
 * group that holds the node.
 */
#include "FakeServices.h"
#include "FakeXmlElement.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingVarByteArray.h"
#include "model/XmlElement.h"

#include <QByteArray>
#include <gtest/gtest.h>


namespace {

std::string ImageHex(const VConfigByteArray& image, int from, int count)
{
  QByteArray bytes;
  for (int a = from; a < from + count; ++a) bytes.append(char(image.GetShowingByte(a)));
  return bytes.toHex(' ').toUpper().toStdString();
}

using kxtest::FakeElement;

class ByteStringTest : public ::testing::Test {
protected:
  // Writes the node at 0, measures it and reads it back into `into`.
  int RoundTrip(VSettingVarByteArray& from, VSettingVarByteArray& into, std::string& hex)
  {
    VConfigByteArray image;
    int position = 0;
    EXPECT_TRUE(from.GetEep()->Write(image, position, false));
    hex = ImageHex(image, 0, position);
    bool missing = false;
    // The reading node finds the length from the stored bytes alone, as it has not seen the value;
    // Read must then stop exactly where Measure did.
    const int length = into.GetEep()->Measure(image, 0, eeSourceShowing, missing);
    EXPECT_FALSE(missing);
    int read = 0;
    EXPECT_FALSE(into.GetEep()->Read(image, read, length));
    EXPECT_EQ(read, length);
    return length;
  }
  kxtest::FakeServices svc;
  VSettingTop root;
};

TEST_F(ByteStringTest, StringLayouts)
{
  struct Case {
    const char* name;
    std::unique_ptr<VSettingVarByteArray> from, into;
    std::string value;
    const char* hex;
  };
  Case cases[] = {
      {"dak ABC", std::make_unique<VSVBA_DakString>(), std::make_unique<VSVBA_DakString>(), "ABC", "41 42 43 00"},
      {"dak empty", std::make_unique<VSVBA_DakString>(), std::make_unique<VSVBA_DakString>(), "", "00"},
      {"pel AB", std::make_unique<VSVBA_PelString>(), std::make_unique<VSVBA_PelString>(), "AB", "02 41 42"},
      {"pel empty", std::make_unique<VSVBA_PelString>(), std::make_unique<VSVBA_PelString>(), "", "00"},
      {"list ON OFF", std::make_unique<VSVBA_PelStringList>(), std::make_unique<VSVBA_PelStringList>(),
       std::string("\x02ON\x03OFF\0", 8), "02 4F 4E 03 4F 46 46 00"},
  };
  for (auto& c : cases) {
    c.from->SetValue(c.value);
    std::string hex;
    EXPECT_EQ(RoundTrip(*c.from, *c.into, hex), int(QByteArray::fromHex(c.hex).size())) << c.name;
    EXPECT_EQ(hex, c.hex) << c.name;
    EXPECT_EQ(c.into->GetBytes(), c.value) << c.name;
  }
  // A list that was never set already holds its closing zero byte, not an empty string.
  VSVBA_PelStringList fresh;
  EXPECT_EQ(fresh.GetBytes(), std::string(1, '\0'));
}

TEST_F(ByteStringTest, LongPelStringIsCappedNotWrapped)
{
  VSVBA_PelString from, into;
  from.SetValue(std::string(300, 'x'));
  std::string hex;
  // One length byte can count to 255, so 300 characters are cut to 255 and take 256 bytes;
  // wrapping would have kept 300 - 256 = 44.
  EXPECT_EQ(RoundTrip(from, into, hex), 256);
  EXPECT_EQ(into.GetBytes(), std::string(255, 'x'));
}

TEST_F(ByteStringTest, DakStringMissingCases)
{
  VSVBA_DakString s;
  VConfigByteArray image;
  bool missing = false;
  EXPECT_EQ(s.GetEep()->Measure(image, 0, eeSourceShowing, missing), 0);
  EXPECT_TRUE(missing);
  EXPECT_EQ(s.GetEep()->Measure(image, 0, eeSourceShowing, missing), 1);  // flag already set: the terminator
  image.setShowingByte(0, 'A');
  // Measure's result depends on the flag passed in, so it is reset; the lone 'A' then counts as
  // one byte and its terminator is reported missing.
  missing = false;
  EXPECT_EQ(s.GetEep()->Measure(image, 0, eeSourceShowing, missing), 1);
  EXPECT_TRUE(missing);
}

TEST_F(ByteStringTest, ClearableStringFollowsItsBit)
{
  VSettingBit bit;
  VSVBA_DakStringClearable s(nullptr, bit);
  // While the bit is off the string is written as empty, though it still holds "AB" for later.
  s.SetValue("AB");
  VConfigByteArray image;
  int position = 0;
  s.GetEep()->Write(image, position, false);
  EXPECT_EQ(ImageHex(image, 0, position), "00");
  int writes = 0;
  VEepSettingGroup group("g");
  group.addSubSetting(s.GetEep());
  group.Write(image, writes, true);
  ASSERT_FALSE(group.IsChanged());
  bit.LoadValue(true);
  bit.Refresh();  // the transfer marks the layout changed
  EXPECT_TRUE(group.IsChanged());
  VConfigByteArray image2;
  position = 0;
  s.GetEep()->Write(image2, position, false);
  EXPECT_EQ(ImageHex(image2, 0, position), "41 42 00");
  EXPECT_EQ(bit.Dependants().size(), 1u);
}

TEST_F(ByteStringTest, ClearableStringLeavesItsBit)
{
  // The bit outlives the string here, so the string's destructor has to take itself off the bit's
  // list, or a dangling entry would stay there.
  VSettingBit bit;
  { VSVBA_DakStringClearable s(nullptr, bit); }
  EXPECT_TRUE(bit.Dependants().empty());
}

TEST_F(ByteStringTest, SetValueAndEvents)
{
  auto& s = root.Add(std::make_unique<VSVBA_DakString>());
  root.Refresh();
  int events = 0;
  s.OnChange.Set(this, [&](VSettingVarByteArray&, const std::string&) { ++events; });
  // An equal value raises no event, yet the setting counts as not accepted until
  // root.RequestAccept reaches it.
  s.SetValue("");
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(s.IsAccepted());
  EXPECT_TRUE(s.ChangeValue("x"));
  EXPECT_EQ(events, 1);
  root.RequestAccept();
  EXPECT_TRUE(s.IsAccepted());
  VEepSettingGroup group("g");
  group.addSubSetting(s.GetEep());
  int position = 0;
  // The image is a throwaway; this pass is made to clear the group's change mark, so that the mark
  // seen below comes from Refresh.
  group.Write(*std::make_unique<VConfigByteArray>(), position, true);
  s.Refresh();  // marks the layout changed even with the same value
  EXPECT_TRUE(group.IsChanged());
}

TEST_F(ByteStringTest, XmlTextRoundTrip)
{
  auto& s = root.Add(std::make_unique<VSVBA_DakString>());
  FakeElement element;
  s.SetXmlNode(&element);
  s.SetValue("Pump 1");
  EXPECT_TRUE(s.SaveToXml());
  EXPECT_EQ(element.text, "Pump 1");
  element.text = "Valve";
  EXPECT_TRUE(s.LoadFromXml());
  EXPECT_EQ(s.GetBytes(), "Valve");
}

} // namespace
