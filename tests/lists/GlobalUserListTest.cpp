#include "ListsFixture.h"
#include "OlderListsFixture.h"
#include "lists/PhoneListText.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace kxtest;

struct GlobalUserTableTest : ::testing::Test, ListsRig {
  ListsConfig cfg{root};
  VGlobalUserList& table = cfg.table;

  GlobalUserTableTest() { cfg.Place(image); }
  void AddUsers(int n)
  {
    for (int i = 0; i < n; ++i) table.AddUser();
  }
  void Rename(int user, int kind, const std::string& text)
  {
    table.SetUserText(user, kind, text);
    root.RequestAccept();
  }
  std::vector<int> Members(const VUserList& list)
  {
    return std::vector<int>(list.GetMembers().begin(), list.GetMembers().end());
  }
};

TEST_F(GlobalUserTableTest, NewUserInAnEmptyTable)
{
  ASSERT_TRUE(table.AddUser());
  const TGlobalUser& u = *table.User(0);
  EXPECT_EQ(u.Text, (std::array<std::string, 4>{"N1", "1", "", "7358"}));
  EXPECT_EQ(u.Accepted, u.Text);
  EXPECT_EQ(u.Index, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  table.NewUserCode = "0000";
  table.AddUser();
  EXPECT_EQ(table.UserText(1, guCode), "0000");
  EXPECT_EQ(table.User(2), nullptr);
  EXPECT_EQ(table.UserText(-1, guName), "");
}

TEST_F(GlobalUserTableTest, EmptyTableIsOneEndByteInEveryPart)
{
  // pointers (6 words), event end, phone list 0, record area and four pools
  EXPECT_EQ(Layout(), "0d 00 0e 00 0f 00 10 00 11 00 12 00 ff 00 ff ff ff ff ff");
}

TEST_F(GlobalUserTableTest, NamesEqualButForCaseShareTheFirstForm)
{
  AddUsers(3);
  Rename(0, guName, "\xC8" "apek");  // code page 1250
  Rename(1, guName, "\xE8" "APEK");
  Rename(2, guName, "Other");
  EXPECT_EQ(table.User(1)->Index[guName], 0);
  EXPECT_EQ(table.User(2)->Index[guName], 1);
  const std::string hex = Layout();
  // the name pool holds "Čapek" (cp1250 0xC8) once
  EXPECT_NE(hex.find("05 c8 61 70 65 6b 05 4f 74 68 65 72 ff"), std::string::npos) << hex;

  ListsRig other;
  ListsConfig back(other.root);
  back.Place(other.image);
  ShowBytes(other.image, hex);
  ASSERT_GT(other.image.Interpret(), 0);
  ASSERT_EQ(back.table.UserCount(), 3);
  EXPECT_EQ(back.table.UserText(0, guName), "\xC8" "apek");
  EXPECT_EQ(back.table.UserText(1, guName), "\xC8" "apek");
  EXPECT_EQ(back.table.UserText(2, guPhone), "3");
  EXPECT_EQ(back.table.UserText(2, guCode), "7358");
}

TEST_F(GlobalUserTableTest, TreeColumnsEditTheirKinds)
{
  AddUsers(2);
  globalusers::NewText(table, 0, 1, "00420 12-3");  // the phone is normalised
  globalusers::NewText(table, 0, 2, "1111");
  globalusers::NewText(table, 1, 3, "pre");
  globalusers::NewText(table, 1, 4, "none");
  root.RequestAccept();
  EXPECT_EQ(globalusers::CellText(table, 0, 1), "+420123");
  EXPECT_EQ(globalusers::CellText(table, 0, 2), "1111");
  EXPECT_EQ(globalusers::CellText(table, 1, 3), "pre");
  EXPECT_EQ(globalusers::CellText(table, 1, 4), "");
  EXPECT_EQ(globalusers::CellText(table, 0, 0), "N1");
  EXPECT_EQ(globalusers::ColumnMaxLength(0), 100);
  EXPECT_EQ(globalusers::ColumnMaxLength(1), 20);
  EXPECT_EQ(globalusers::ColumnMaxLength(2), 20);
  EXPECT_EQ(globalusers::ColumnMaxLength(3), 100);
}

TEST_F(GlobalUserTableTest, RenamingOneOfASharedNameKeepsBoth)
{
  AddUsers(2);
  Rename(0, guName, "A");
  Rename(1, guName, "A");
  Rename(1, guName, "B");
  EXPECT_NE(Layout().find("01 41 01 42 ff"), std::string::npos);
}

TEST_F(GlobalUserTableTest, DeletingAUserRenumbersTheEventLists)
{
  AddUsers(5);
  for (int m : {1, 2, 4}) cfg.lh.AddMember(m);
  cfg.hl.AddMember(0);
  EXPECT_TRUE(cfg.hl.DeleteGlobalUser(2));  // from the table, whichever list asks
  EXPECT_EQ(Members(cfg.lh), (std::vector<int>{1, 3}));
  EXPECT_EQ(Members(cfg.hl), (std::vector<int>{0}));
  EXPECT_EQ(table.UserCount(), 4);
  EXPECT_EQ(table.RefCount(&cfg.lh), 2);
  EXPECT_FALSE(table.DeleteUser(7));
  EXPECT_EQ(table.UserCount(), 4);
}

// A list whose change is not yet accepted is renumbered too: the next pass does not bring back the
// numbers of the users before the deleted one moved up.
TEST_F(GlobalUserTableTest, DeletingAUserRenumbersAListWithAChangePending)
{
  AddUsers(4);
  cfg.lh.AddMember(3);
  ASSERT_TRUE(cfg.lh.AddNewGlobalUser());
  ASSERT_FALSE(cfg.lh.IsAccepted());
  EXPECT_TRUE(cfg.lh.DeleteGlobalUser(1));
  root.RequestAccept();
  EXPECT_EQ(Members(cfg.lh), (std::vector<int>{2}));
  EXPECT_EQ(table.UserText(2, guName), "N4");
}

TEST_F(GlobalUserTableTest, AbsentRecordAddressLeavesTheTable)
{
  AddUsers(2);
  // record address 0xFFFF, pools absent too
  ShowBytes(image, "00 00 ff ff ff ff ff ff ff ff ff ff ff 00");
  image.Interpret();
  EXPECT_EQ(table.UserCount(), 2);
  EXPECT_EQ(table.UserText(1, guName), "N2");
}

TEST_F(GlobalUserTableTest, UserLimitHoldsOnEveryPath)
{
  AddUsers(VGlobalUserList::MaxUsers);
  EXPECT_FALSE(table.AddUser());
  EXPECT_FALSE(cfg.lh.AddNewGlobalUser());  // the full table is checked before it is asked
  EXPECT_EQ(table.UserCount(), 254);
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].flags, MB_ICONWARNING);

  auto doc = VZelXmlNode::CreateDocument("GlobalUserList");
  XmlNodeElement element(*doc);
  for (int i = 0; i < 256; ++i) element.AddChild("User")->SetAttribute("Name", std::string(300, 'a'));
  table.SetXmlNode(&element);
  table.LoadFromXml();
  root.RequestAccept();
  EXPECT_EQ(table.UserCount(), 254);
  EXPECT_EQ(table.UserText(253, guName).size(), 254u);
  EXPECT_EQ(svc.window.boxes.size(), 3u);  // too many, too long
}

TEST_F(GlobalUserTableTest, XmlSaveReusesAndTrimsTheElements)
{
  auto doc = VZelXmlNode::CreateDocument("GlobalUserList");
  XmlNodeElement element(*doc);
  for (int i = 0; i < 3; ++i) element.AddChild("User")->SetAttribute("extra", "x");
  table.SetXmlNode(&element);
  AddUsers(2);
  Rename(1, guPrefix, "P&<");
  table.SaveToXml();
  ASSERT_EQ(element.ChildCount(), 2);
  EXPECT_EQ(doc->GetChild(0)->StartTag(), "User globalID=\"0\"");
  EXPECT_EQ(doc->GetChild(1)->FindChild("Prefix")->GetText(), "P&<");
  EXPECT_EQ(doc->GetChild(0)->FindChild("Name")->GetText(), "N1");
  EXPECT_EQ(doc->GetChild(0)->GetChildCount(), 4);
}

TEST_F(GlobalUserTableTest, XmlLoadTakesAttributesThenChildren)
{
  auto doc = VZelXmlNode::CreateDocument("GlobalUserList");
  XmlNodeElement element(*doc);
  IXmlElement* u = element.AddChild("user");
  u->SetAttribute("Name", "attr");
  u->SetAttribute("Code", "11");
  u->AddChild("NAME")->SetText("child");
  element.AddChild("Other");
  element.AddChild("USER")->AddChild("Phone")->SetText("+4201");
  table.SetXmlNode(&element);
  AddUsers(3);
  table.LoadFromXml();
  root.RequestAccept();
  ASSERT_EQ(table.UserCount(), 2);
  EXPECT_EQ(table.UserText(0, guName), "child");
  EXPECT_EQ(table.UserText(0, guCode), "11");
  EXPECT_EQ(table.UserText(1, guPhone), "+4201");
  EXPECT_EQ(table.UserText(1, guName), "");
}

// The older table too: each user at the place its globalID gives, each event's member finding that user
// whatever order and gaps the file has; an id given again is told by the user giving it. Inside a user a
// text element given again does not overrule the first, and a member given twice is told and taken once
// (the device would otherwise tell that user twice).
struct GlobalIdCase {
  const char* name;
  std::vector<std::pair<const char*, std::vector<const char*>>> users;  // globalID (none: nullptr), names
  std::vector<const char*> members;
  std::vector<std::string> order, memberNames, problems;  // problems: kind, place, text
};

void PrintTo(const GlobalIdCase& c, std::ostream* out) { *out << c.name; }

class GlobalIdTest : public GlobalUserTableTest, public ::testing::WithParamInterface<GlobalIdCase> {};

TEST_P(GlobalIdTest, EveryMemberFindsTheUserItsIdNames)
{
  const GlobalIdCase& c = GetParam();
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  XmlNodeElement xml(*doc);
  cfg.SetXml(xml);
  doc->GetChild(0)->SetKeyAttribute("globalID");  // as the analog units key it
  IXmlElement* users = xml.Child(0);
  for (const auto& [id, names] : c.users) {
    IXmlElement* u = users->AddChild("User");
    if (id) u->SetAttribute("globalID", id);
    for (const char* name : names) u->AddChild("Name")->SetText(name);
  }
  IXmlElement* list = xml.Child(1)->Child(0);
  for (const char* id : c.members) list->AddChild("User")->SetAttribute("globalID", id);
  std::vector<TLoadProblem> problems = LoadPassProblems(root);
  std::vector<std::string> order, memberNames, lines;
  for (int i = 0; i < table.UserCount(); ++i) order.push_back(table.UserText(i, guName));
  for (int m : Members(cfg.lh)) memberNames.push_back(table.UserText(m, guName));
  for (const TLoadProblem& p : problems) lines.push_back(std::to_string(int(p.kind)) + " " + p.where + " " + p.text);
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(memberNames, c.memberNames);
  EXPECT_EQ(lines, c.problems);

  // Saved and loaded again: the same users for the same members, and nothing to tell.
  root.DoPass(spSaveToXml);
  problems = LoadPassProblems(root);
  std::vector<std::string> again;
  for (int m : Members(cfg.lh)) again.push_back(table.UserText(m, guName));
  EXPECT_EQ(again, c.memberNames);
  EXPECT_EQ(table.UserCount(), int(c.order.size()));
  EXPECT_TRUE(problems.empty());
}

const std::string kGlobalTwice = std::to_string(int(TLoadProblem::lpTwice)) + " ";

INSTANTIATE_TEST_SUITE_P(
    Tables, GlobalIdTest,
    ::testing::Values(
        GlobalIdCase{"Swapped", {{"1", {"Eva"}}, {"0", {"Jan"}}}, {"1"}, {"Jan", "Eva"}, {"Eva"}, {}},
        GlobalIdCase{"Gap", {{"0", {"Jan"}}, {"9", {"Eva"}}, {"4", {"Petr"}}}, {"9", "4"}, {"Jan", "Petr", "Eva"},
                     {"Eva", "Petr"}, {}},
        GlobalIdCase{"NoIds", {{nullptr, {"Jan"}}, {nullptr, {"Eva"}}}, {"1"}, {"Jan", "Eva"}, {"Eva"}, {}},
        GlobalIdCase{"IdTwice", {{"0", {"Jan"}}, {"0", {"Eva"}}, {"1", {"Petr"}}}, {"1", "0"}, {"Jan", "Eva", "Petr"},
                     {"Petr", "Jan"}, {kGlobalTwice + "GlobalUserList/User[globalid=0]/@globalID 1"}},
        GlobalIdCase{"NameTwice", {{"0", {"Jan", "Jana"}}}, {"0"}, {"Jan"}, {"Jan"},
                     {kGlobalTwice + "GlobalUserList/User[globalid=0]/Name Jan"}},
        GlobalIdCase{"MemberTwice", {{"0", {"Jan"}}, {"1", {"Eva"}}}, {"1", "0", "1"}, {"Jan", "Eva"}, {"Eva", "Jan"},
                     {kGlobalTwice + "Event/UserList/User[globalID=1] "}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- per-event lists ---

TEST_F(GlobalUserTableTest, RemovingAMemberKeepsTheOrder)
{
  AddUsers(5);
  for (int m : {1, 2, 3, 4}) cfg.lh.AddMember(m);
  cfg.lh.RemoveMember(1);
  cfg.lh.RemoveMember(9);
  EXPECT_EQ(Members(cfg.lh), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(table.RefCount(&cfg.lh), 3);
  EXPECT_FALSE(cfg.lh.AddMember(255));
  EXPECT_EQ(cfg.lh.CopyLine(0), "N2\t2\t\t7358\r\n");
  EXPECT_EQ(cfg.lh.FindUser("N4", "4", "", "7358"), 3);
  EXPECT_EQ(cfg.lh.FindUser("n4", "4", "", "7358"), -1);
}

TEST_F(GlobalUserTableTest, EmptyEventTakesNoRoomUnlessTheFullImage)
{
  AddUsers(2);
  cfg.hl.AddMember(1);
  // An event record: its code, a reserved byte, the address of its list's body.
  const auto record = [&](uint8_t code, const VEepSetting* body) {
    const int at = SpanOf(image, body).at;
    return Hex(std::string{char(code), 0, char(at), char(at >> 8)});
  };
  Layout();
  // event 0x20 alone, right after the pointers; the HL body is 01 ff at the end
  const Span pointers = SpanOf(image, &cfg.pointers);
  const Span events = SpanOf(image, &cfg.events);
  EXPECT_EQ(events.hex, record(0x20, cfg.hl.GetEep()) + " ff");
  EXPECT_EQ(events.at, pointers.at + int(pointers.hex.size() + 1) / 3);
  EXPECT_EQ(SpanOf(image, cfg.lh.GetEep()).hex, "");
  EXPECT_EQ(SpanOf(image, cfg.hl.GetEep()).hex, "01 ff");
  EXPECT_EQ(SpanOf(image, cfg.hl.GetEep()).at + 2, image.GetUsedLength());
  image.FullLayout = true;
  Layout();
  EXPECT_EQ(SpanOf(image, &cfg.events).hex,
            record(0x10, cfg.lh.GetEep()) + " " + record(0x20, cfg.hl.GetEep()) + " ff");
  EXPECT_EQ(SpanOf(image, cfg.lh.GetEep()).hex, "ff");
  EXPECT_EQ(SpanOf(image, cfg.hl.GetEep()).hex, "01 ff");
  EXPECT_TRUE(svc.window.boxes.empty());
}

// A pasted line names a user by all four texts; a blank line between lines names nobody, not a
// user whose texts are all empty, who joins only by a line of its own tabs.
TEST_F(GlobalUserTableTest, PastedLinesAddTheUsersTheyNameAndBlankLinesNobody)
{
  AddUsers(2);
  for (int kind = 0; kind < GlobalUserKinds; ++kind) Rename(1, kind, "");
  cfg.lh.PasteLines("N1\t1\t\t7358\r\n\r\n\nnobody\n");
  EXPECT_EQ(Members(cfg.lh), std::vector<int>{0});
  // Short lines of empty texts name nobody, though the texts they give are the empty user's.
  cfg.lh.PasteLines("\t\r\n\t\t\n\t");
  EXPECT_EQ(Members(cfg.lh), std::vector<int>{0});
  // A line an editor cut of its trailing tabs names the user whose last texts are empty.
  cfg.lh.RemoveMember(0);
  Rename(0, GlobalUserKinds - 1, "");
  ASSERT_EQ(table.UserText(0, 2), "");
  cfg.lh.PasteLines(table.UserText(0, 0) + "\t" + table.UserText(0, 1) + "\n");
  EXPECT_EQ(Members(cfg.lh), std::vector<int>{0});
  cfg.lh.PasteLines("\t\t\t\r\n");
  EXPECT_EQ(Members(cfg.lh), (std::vector<int>{0, 1}));
}

// Lines from another program may end in CR LF, LF or a lone CR: each names its user alike, as a
// phone list's paste and every other text the program takes in split them.
TEST_F(GlobalUserTableTest, PastedLinesEndAsEveryOtherTextsLines)
{
  AddUsers(3);
  const auto line = [&](int u) {
    return table.UserText(u, guName) + "\t" + table.UserText(u, guPhone) + "\t" + table.UserText(u, guPrefix) + "\t" +
           table.UserText(u, guCode);
  };
  const std::string first = line(0), third = line(2);
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\r' && end[1] ? "CR LF" : end[0] == '\n' ? "LF" : "CR");
    while (!Members(cfg.lh).empty()) cfg.lh.RemoveMember(0);
    ASSERT_TRUE(Members(cfg.lh).empty());
    cfg.lh.PasteLines(first + end + third + end);
    EXPECT_EQ(Members(cfg.lh), (std::vector<int>{0, 2}));
    std::vector<std::string> phones;
    for (const PhoneLine& line : SplitPhoneLines(std::string("601") + end + "602" + end)) phones.push_back(line.Phone);
    EXPECT_EQ(phones, (std::vector<std::string>{"601", "602"}));
  }
}

TEST_F(GlobalUserTableTest, UserListXmlDropsMembersThatNameNoUser)
{
  AddUsers(3);
  auto doc = VZelXmlNode::CreateDocument("UserList");
  XmlNodeElement element(*doc);
  element.AddChild("User")->SetAttribute("globalID", "2");
  element.AddChild("User");
  element.AddChild("user")->SetAttribute("globalID", "x");
  element.AddChild("User")->SetAttribute("globalID", "3");
  element.AddChild("User")->SetAttribute("globalID", "255");
  element.AddChild("Other")->SetAttribute("globalID", "1");
  element.AddChild("USER")->SetAttribute("globalID", "0");
  cfg.lh.SetXmlNode(&element);
  cfg.lh.LoadFromXml();
  root.RequestAccept();
  EXPECT_EQ(Members(cfg.lh), (std::vector<int>{2, 0}));
  EXPECT_EQ(table.RefCount(&cfg.lh), 2);
}

TEST_F(GlobalUserTableTest, UserListXmlSaveKeepsUnrelatedChildren)
{
  AddUsers(3);
  auto doc = VZelXmlNode::CreateDocument("UserList");
  XmlNodeElement element(*doc);
  element.AddChild("Note");
  for (int i = 0; i < 3; ++i) element.AddChild("User");
  cfg.lh.SetXmlNode(&element);
  cfg.lh.AddMember(2);
  cfg.lh.SaveToXml();
  ASSERT_EQ(element.ChildCount(), 2);
  EXPECT_EQ(element.Child(0)->UpperName(), "NOTE");
  EXPECT_EQ(doc->GetChild(1)->StartTag(), "User globalID=\"2\"");
}

TEST_F(GlobalUserTableTest, UserListHtmlEscapesUserTexts)
{
  AddUsers(1);
  Rename(0, guName, "<b>&");
  cfg.lh.AddMember(0);
  const std::string html = cfg.lh.getAsText({}, 0);
  EXPECT_NE(html.find("  <tr bgcolor=\"#E0E0E0\">\r\n    <td>1</td>\r\n    <td>&lt;b&gt;&amp;</td>\r\n    <td>7358</td>\r\n    <td></td>\r\n  </tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(cfg.hl.getAsText({}, 0), "");
}

TEST_F(GlobalUserTableTest, DecRefOfAnUnknownListIsANoteOnly)
{
  DebugNoteCounter notes;
  table.decRefCount(&cfg.hl);
  EXPECT_EQ(notes.notes.size(), 1u);
}

// A table, two events and a phone list go through the image and through XML unchanged.
TEST_F(GlobalUserTableTest, ConfigurationRoundTrips)
{
  AddUsers(3);
  Rename(0, guName, "Anna");
  Rename(2, guPrefix, "ALARM");
  Rename(1, guPhone, "+420600100200");
  cfg.lh.AddMember(2);
  cfg.lh.AddMember(0);
  cfg.phones.SetItem(0, "+420111");
  cfg.phones.SetItem(1, "5");
  const std::string hex = Layout();

  ListsRig viaImage;
  ListsConfig a(viaImage.root);
  a.Place(viaImage.image);
  ShowBytes(viaImage.image, hex);
  ASSERT_EQ(viaImage.image.Interpret(), int(hex.size() + 1) / 3);
  EXPECT_EQ(viaImage.Layout(), hex);

  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  XmlNodeElement xml(*doc);
  a.SetXml(xml);
  viaImage.root.DoPass(spSaveToXml);
  const std::string saved = doc->SaveToString();

  ListsRig viaXml;
  ListsConfig b(viaXml.root);
  b.Place(viaXml.image);
  std::istringstream stream(saved);
  auto doc2 = VZelXmlNode::CreateFromStream(stream, 0);
  XmlNodeElement xml2(*doc2);
  b.BindXml(xml2);
  viaXml.root.DoPass(spLoadFromXml);
  viaXml.root.RequestAccept();
  EXPECT_EQ(viaXml.Layout(), hex);
  EXPECT_EQ(b.table.UserText(1, guPhone), "+420600100200");
  viaXml.root.DoPass(spSaveToXml);
  EXPECT_EQ(doc2->SaveToString(), saved);
  EXPECT_TRUE(viaXml.svc.window.boxes.empty());
}

} // namespace

namespace {

using namespace kxtest;

// Hostile images: small random bytes (so the address words point inside) read without a fault,
// a hang or a list member outside the byte range, and lay out again.
TEST(ListImages, RandomBytesReadAndLayOutAgain)
{
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint8_t((seed >> 16) % 48);
  };
  for (int round = 0; round < 300; ++round) {
    ListsRig rig;
    ListsConfig cfg(rig.root);
    cfg.Place(rig.image);
    const int length = 8 + round % 56;
    for (int i = 0; i < length; ++i) rig.image.setShowingByte(i, round % 3 == 0 ? uint8_t(next() * 5) : next());
    if (rig.image.Interpret() >= 0) rig.image.LayoutSettings(true, false);
    EXPECT_LE(cfg.table.UserCount(), VGlobalUserList::MaxUsers);
  }
}

} // namespace
