#include "OlderListsFixture.h"
#include "foundation/Utf8Text.h"
#include "model/VSVBA_TelNum.h"
#include "support/CardNumbers.h"

#include <gtest/gtest.h>

namespace {

using namespace kxtest;

struct EntryCase {
  const char* text;
  const char* bytes;  // spaced hex of the entry
  bool error;
  const char* decoded;
};

class PhoneEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PhoneEntryTest, EncodesAndDecodes)
{
  const EntryCase& c = GetParam();
  bool error = false;
  const std::string entry = EncodePhoneListEntry(c.text, error);
  EXPECT_EQ(Hex(entry), c.bytes);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(VPhoneList::ItemText(entry), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneEntryTest,
    ::testing::Values(EntryCase{"123", "fc 7e de 0c", false, "123"},
                      // no country has the code 42: coded, never stored
                      EntryCase{"+42", "fd 6e db", true, "+42"},
                      // beyond 20 digits: an error, never stored (the first 20 only shown)
                      EntryCase{"123456789012345678901", "eb 7e de bc 9a 78 f6 de bc 9a 78 f6", true,
                                "12345678901234567890"},
                      EntryCase{" 00420 12-3 ", "f9 6e db ef cd", false, "+420123"},
                      EntryCase{"123,145", "fc 6e de 0c", false, "+123"},
                      EntryCase{"123,129", "fc 7e de 0c", false, "123"},
                      EntryCase{"123,200", "fc 37 de 0c", false, "123,200"},
                      // type 255 would store a 0 byte inside the number
                      EntryCase{"123,255", "fc 7e de 0c", true, "123"},
                      EntryCase{"12a", "fd 7e de", true, "12"},
                      EntryCase{"", "", false, ""},
                      EntryCase{"x12", "", true, ""}));

// Numbers as cards print them, typed into a phone list or given by a file's user table or phone list:
// kept as the rule keeps them, or refused, red when typed and a load problem when read, never cut.
class PhoneListCardNumbers : public ::testing::TestWithParam<kxtest::CardNumber> {};

TEST_P(PhoneListCardNumbers, KeptOrRefusedAsTypedAndAsLoaded)
{
  const kxtest::CardNumber& c = GetParam();
  const bool refused = c.fault != PhoneFault::None && c.fault != PhoneFault::Empty;
  bool error = !refused;
  const std::string entry = EncodePhoneListEntry(c.given, error);
  EXPECT_EQ(error, refused);
  if (!refused) {
    EXPECT_EQ(VPhoneList::ItemText(entry), c.kept);
  }
  for (const auto load : {LoadedPhoneText, LoadedPhoneListText}) {
    std::vector<TLoadProblem> problems;
    std::string loaded;
    {
      LoadProblemScope scope(problems);
      loaded = load(c.given, "UserList/User/@phone");
    }
    EXPECT_EQ(loaded, c.kept);
    ASSERT_EQ(problems.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(problems[0].kind, TLoadProblem::lpValue);
      // Named as the typed ways name it: the characters, or the fault. A "," starts the type of
      // address here: "555,1234" has a type no address has.
      const bool letters = c.fault == PhoneFault::Characters && std::string(c.named) != ",";
      EXPECT_EQ(Utf8ToWide(problems[0].letters), Utf8ToWide(letters ? c.named : ""));
      if (c.fault != PhoneFault::Characters) {
        EXPECT_EQ(PhoneFaultOfReason(problems[0].reason), c.fault);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PhoneListCardNumbers, ::testing::ValuesIn(kxtest::kCardNumbers),
                         [](const auto& info) { return kxtest::CardNumberName(info.param); });

struct PhoneListTest : ::testing::Test, ListsRig {
  VPhoneList& list = root.Add(std::make_unique<VPhoneList>(&root, "FormPhoneList", "Caption",
                                                           "Seznam pro digitální vstup %1", 2));
  VEepSettingGroup group{"g"};
  PhoneListTest()
  {
    group.addSubSetting(list.GetEep()->GetAddrWord());
    group.addSubSetting(list.GetEep());
    image.Root().addSubSetting(&group);
  }
};

struct LayoutCase {
  bool absentWhenEmpty;
  std::vector<std::string> items;
  const char* image;
};

class PhoneListLayoutTest : public PhoneListTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PhoneListLayoutTest, WritesAndReadsBack)
{
  const LayoutCase& c = GetParam();
  list.GetEep()->AbsentWhenEmpty = c.absentWhenEmpty;
  for (size_t i = 0; i < c.items.size(); ++i) list.SetItem(int(i), c.items[i]);
  EXPECT_EQ(Layout(), c.image);
  EXPECT_TRUE(svc.window.boxes.empty());

  ListsRig other;
  auto& back = other.root.Add(std::make_unique<VPhoneList>(&other.root, "S", "K", "D", 0));
  VEepSettingGroup g("g");
  g.addSubSetting(back.GetEep()->GetAddrWord());
  g.addSubSetting(back.GetEep());
  other.image.Root().addSubSetting(&g);
  ShowBytes(other.image, c.image);
  ASSERT_EQ(other.image.Interpret(), int(std::string(c.image).size() + 1) / 3);
  std::vector<std::string> kept;
  for (const std::string& e : list.Entries())
    if (!e.empty()) kept.push_back(e);
  EXPECT_EQ(back.Entries(), kept);
  EXPECT_TRUE(back.IsAccepted());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneListLayoutTest,
    ::testing::Values(LayoutCase{false, {}, "02 00 00"},       // the list is the one 0, right after its word
                      LayoutCase{true, {}, "00 00"},           // no list: address 0, no bytes
                      LayoutCase{true, {"", "x"}, "02 00 00"}, // all entries empty: a single 0
                      LayoutCase{true, {"123", "", "+46"}, "02 00 fc 7e de 0c 00 fd 6e 9b 00 00"}));

TEST_F(PhoneListTest, SetItemChangesOnlyWhenTheNumberDiffers)
{
  EXPECT_TRUE(list.SetItem(0, "123"));
  EXPECT_FALSE(list.SetItem(0, "123"));
  EXPECT_FALSE(list.SetItem(2, "456"));  // beyond the end
  EXPECT_EQ(list.Entries().size(), 1u);
  EXPECT_TRUE(list.IsAccepted());
  EXPECT_EQ(list.AcceptedEntries(), list.Entries());
  EXPECT_FALSE(list.ErrorFlag());
  list.DeleteItem(5);
  list.DeleteItem(0);
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_EQ(list.GetCaption(), modelsvc::UiDefaultLossy("Seznam pro digitální vstup 3"));
}

// Only a "Phone" is a number: an element of another name is told as not used, never taken as a number.
TEST_F(PhoneListTest, XmlTakesPhonesTellsOtherChildrenAndSavesPhones)
{
  auto doc = VZelXmlNode::CreateDocument("Phones");
  XmlNodeElement element(*doc);
  element.AddChild("Phone")->SetText("+420123");
  element.AddChild("Other")->SetText("55");
  element.AddChild("Phone")->SetText("x1");
  list.SetXmlNode(&element);
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    root.DoPass(spLoadFromXml);
  }
  root.RequestAccept();
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_EQ(VPhoneList::ItemText(list.Entries()[0]), "+420123");
  EXPECT_TRUE(list.Entries()[1].empty());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].kind, TLoadProblem::lpElement);
  EXPECT_EQ(problems[0].where, "Other");
  EXPECT_EQ(problems[1].kind, TLoadProblem::lpValue);

  list.SaveToXml();
  ASSERT_EQ(element.ChildCount(), 2);
  EXPECT_EQ(element.Child(0)->UpperName(), "PHONE");
  EXPECT_EQ(element.Child(1)->UpperName(), "PHONE");
  EXPECT_EQ(element.Child(0)->GetText(), "+420123");
  EXPECT_EQ(element.Child(1)->GetText(), "");

  for (int i = 1; i >= 0; --i) list.DeleteItem(i);
  list.SaveToXml();
  EXPECT_EQ(element.ChildCount(), 0);
}

TEST_F(PhoneListTest, HtmlRowsAreWellFormed)
{
  EXPECT_EQ(list.getAsText({}, 0), "");
  list.SetItem(0, "123");
  list.SetItem(1, "1,200");  // the text goes through the escapes
  EXPECT_EQ(list.getAsText({}, 0),
            modelsvc::UiDefaultLossy("Seznam uživatelů\r\n<br>\r\n<table>\r\n  <tr>\r\n    <th>Telefonní číslo</th>\r\n"
                                "  </tr>\r\n  <tr bgcolor=\"#E0E0E0\">\r\n    <td>123</td>\r\n  </tr>\r\n"
                                "  <tr bgcolor=\"#E0E0E0\">\r\n    <td>1,200</td>\r\n  </tr>\r\n"
                                "</table>\r\n<br>\r\n"));
}

} // namespace

// A phone or code a file gives that cannot be taken is quoted as the file gives it (UTF-8), whatever
// the device's code page makes of its letters.
TEST(PhoneListLoad, ARefusedTextIsQuotedAsTheFileGivesIt)
{
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    EXPECT_EQ(LoadedPhoneText("\xC4\x8D" "12", "Phones/Phone"), "");  // "č12": a number is read as UTF-8
    EXPECT_EQ(LoadedCodeText("k\xF3\x64 1", "Phones/Code"), "");      // "kód 1": a code holds no blank
  }
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].text, "\xC4\x8D" "12");
  EXPECT_EQ(problems[0].letters, "\xC4\x8D");
  EXPECT_EQ(problems[1].text, "k\xC3\xB3" "d 1");
}

// A user table's cells take from a file what their editors take: a code of digits only (a letter is
// told as the rule it breaks), at most its length; a phone-list number without the ",255" suffix its
// cell refuses.
TEST(PhoneListLoad, CellsTakeFromAFileWhatTheirEditorsTake)
{
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    EXPECT_EQ(LoadedDigitCode(" 1234 ", "User/@code", 20), "1234");
    EXPECT_EQ(LoadedDigitCode("", "User/@code", 20), "");
    EXPECT_EQ(LoadedDigitCode("12a4", "User/@code", 20), "");
    EXPECT_EQ(LoadedDigitCode("12 34", "User/@code", 20), "");
    EXPECT_EQ(LoadedDigitCode("123456789012345678901", "User/@code", 20), "");
    EXPECT_EQ(LoadedPhoneListText("+420 777 111 222", "User/Phone"), "+420777111222");
    EXPECT_EQ(LoadedPhoneListText("777111222,255", "User/Phone"), "");
  }
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].text, "12a4");
  EXPECT_EQ(problems[0].reason, TLoadProblem::lrDigitsOnly);
  EXPECT_EQ(problems[1].reason, TLoadProblem::lrDigitsOnly);
  EXPECT_EQ(problems[2].reason, TLoadProblem::lrInvalid);
  EXPECT_EQ(problems[3].text, "777111222,255");
}
