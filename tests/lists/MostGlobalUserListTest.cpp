/*
 * Exercises a user table and the subsets that list its users, in both stored forms: the byte image
 * of the device and the XML tree. Tests fill the table by hand, from bytes or from elements, then
 * compare users, members, bytes and the problems or message boxes that result. Subsets refer to
 * users by number, so deleting, reordering or reloading users has to carry the members along.
 * Layout tests hook the settings into the image with BuildLayout before laying out; edits are
 * reported through ChildChanged and become the state a revert returns to at RequestAccept.
 */
#include "model/ModelServices.h"
#include "ListsFixture.h"
#include "support/DebugNoteCounter.h"
#include "support/TempSettings.h"

#include "foundation/XmlUtils.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "platform/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using kxtest::Bytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A table at the start of the image, with named subsets whose address words and nodes lie before it.
class UserTableTest : public kxtest::ImageFixture {
protected:
  // The root owns the table and the fixture keeps a plain pointer. A second call adds another
  // table and moves the pointer to it, which the test looping over variants relies on.
  VMostGlobalUserList& MakeTable(uint8_t variant)
  {
    table = &root.Add(std::make_unique<VMostGlobalUserList>(variant, nullptr));
    return *table;
  }
  // Needs MakeTable first, since it dereferences the table. The address word and the node are
  // collected apart because BuildLayout places the words of all subsets ahead of the nodes.
  VKX6UserList& AddSubset(const char* key = "HintUsersNotify")
  {
    auto& s = root.Add(std::make_unique<VKX6UserList>(nullptr, *table, key, "Zasílat kopie STATUS"));
    words.push_back(s.GetEep()->GetAddrWord());
    nodes.push_back(s.GetEep());
    return s;
  }
  // Address words first, then the subset nodes, then the table.
  void BuildLayout()
  {
    // The order added here fixes the addresses the tests expect: with two subsets the words take
    // bytes 0 to 3 and the table starts at 4.
    for (VEepSetting* w : words) image.Root().addSubSetting(w);
    for (VEepSetting* n : nodes) image.Root().addSubSetting(n);
    image.Root().addSubSetting(table->GetEep());
  }
  // Returns the new user's index, which is also the number a subset uses for it while no user is
  // marked deleted. InitRights needs the user already in the array, as it takes that index.
  int AddUser(const std::string& code = {}, const std::string& name = {})
  {
    table->Users().push_back({});
    const int i = int(table->Users().size()) - 1;
    table->InitRights(i);
    table->Users().back().Code = code;
    table->Users().back().Name = name;
    table->ChildChanged(nullptr, false);  // as the editing bindings report it
    return i;
  }
  // The member list lives in the table and is looked up by the subset's index. Fetch it anew after
  // subsets come or go, since the index can change and the reference may no longer be good.
  std::vector<int32_t>& Members(const VKX6UserList& s) { return table->Subsets()[size_t(s.SubsetIndex())].Members; }
  // Changes members as the picker does: its binding tells the table and the subset.
  void SetMembers(VKX6UserList& s, std::vector<int32_t> members)
  {
    Members(s) = std::move(members);
    table->ChildChanged(nullptr, false);
    s.ChildChanged(nullptr, false);
  }
  // Low byte first: bytes 70, 0 give 70, and 1, 1 give 1 + 256 = 257.
  static int Word(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

  VMostGlobalUserList* table = nullptr;
  // Borrowed pointers, filled side by side by AddSubset; the subsets behind them belong to the
  // root.
  std::vector<VEepSetting*> words, nodes;
};

TEST_F(UserTableTest, EmptyTableIsFourBytes)
{
  MakeTable(2);
  BuildLayout();
  // The first word is the table's length and counts the head itself; the second is the number of
  // users, here zero.
  EXPECT_THAT(LayOut(), ElementsAre(4, 0, 0, 0));
}

TEST_F(UserTableTest, TwoEmptySubsetsShareOneRecord)
{
  MakeTable(2);
  AddSubset();
  AddSubset("HintUsersCanConfigure");
  BuildLayout();
  // Two address words, then the table at 4 with its single record at 8.
  EXPECT_THAT(LayOut(), ElementsAre(8, 0, 8, 0, 5, 0, 0, 0, 0));
}

// A rights block is the group bytes plus a two-byte header for each of the five groups and one end
// byte. For variant 2 that is 11 + 8 + 13 + 2 + 3 = 37, plus 10 and 1, which makes the blockSize
// of 48.
struct RightsCase {
  uint8_t variant;
  int recordSize;
  int blockSize;
  std::vector<int> groupSizes;
};

class RightsBlockTest : public UserTableTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsBlockTest, BlockHoldsEveryGroupWithItsHeader)
{
  const RightsCase& c = GetParam();
  MakeTable(c.variant);
  AddUser();
  BuildLayout();
  const Bytes b = LayOut();
  // Asserted rather than expected, because the walk below indexes the bytes without further
  // checks.
  ASSERT_EQ(int(b.size()), 4 + c.recordSize + c.blockSize);
  EXPECT_EQ(Word(b, 0), int(b.size()));
  // With no subsets the table starts at 0 and the user's record at 4; the rights word is one byte
  // into the record, hence byte 5.
  const int block = Word(b, 5);
  EXPECT_EQ(block, 4 + c.recordSize);
  int p = block;
  // Walks the block group by group: number, size, then the rights bytes, which InitRights set to
  // 255. A group of size 0 still has its two header bytes, as group 3 does in variants 1 and 4.
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(b[size_t(p)], g);
    EXPECT_EQ(b[size_t(p + 1)], c.groupSizes[size_t(g)]);
    for (int k = 0; k < c.groupSizes[size_t(g)]; ++k) EXPECT_EQ(b[size_t(p + 2 + k)], 255);
    p += 2 + c.groupSizes[size_t(g)];
  }
  // Where a sixth group number would stand, 255 ends the block, and the block ends the table.
  EXPECT_EQ(b[size_t(p)], 255);
  EXPECT_EQ(p + 1, int(b.size()));
}

INSTANTIATE_TEST_SUITE_P(Variants, RightsBlockTest,
                         ::testing::Values(RightsCase{1, 6, 32, {11, 4, 3, 0, 3}},
                                           RightsCase{2, 6, 48, {11, 8, 13, 2, 3}},
                                           RightsCase{4, 7, 53, {11, 8, 20, 0, 3}}));

TEST_F(UserTableTest, EqualRightsShareTheFirstUsersBlock)
{
  MakeTable(2);
  AddUser();
  AddUser();
  AddUser();
  // One differing byte among the 37 is enough to keep this user from sharing a block.
  table->Users()[1].Rights[0][0] = 1;
  BuildLayout();
  const Bytes b = LayOut();
  // Records of 6 bytes at 4, 10 and 16; blocks of 48 bytes from 22.
  EXPECT_EQ(Word(b, 5), 22);
  // The second user's own block follows the first at 22 + 48 = 70. The third user, equal to the
  // first, points back to 22, so just two blocks are written and the table ends at 70 + 48 = 118.
  EXPECT_EQ(Word(b, 11), 70);
  EXPECT_EQ(Word(b, 17), 22);
  EXPECT_EQ(Word(b, 0), 118);
  EXPECT_EQ(int(b.size()), 118);
}

TEST_F(UserTableTest, SubsetsMergeOnlyWhenMembersAndOrderAreEqual)
{
  MakeTable(0);
  AddUser();
  AddUser();
  VKX6UserList& a = AddSubset();
  VKX6UserList& b = AddSubset();
  BuildLayout();
  Members(a) = {0, 1};
  Members(b) = {1, 0};
  Bytes out = LayOut();
  // Both subsets hold the same two users, but the order of members is part of a record, so they
  // may not share one.
  EXPECT_NE(Word(out, 0), Word(out, 2));
  const size_t recordsFrom = 4 + 4 + 2 * 4;  // words, table head, two phone-first records
  // A record is a count byte and one address word for each member, 1 + 2 * 2 = 5 bytes here. Two
  // records from 16 end at 26; the merged one below ends at 21.
  EXPECT_EQ(int(out.size()), int(recordsFrom + 2 * 5));

  Members(b) = {0, 1};
  out = LayOut();
  EXPECT_EQ(Word(out, 0), Word(out, 2));
  EXPECT_EQ(int(out.size()), int(recordsFrom + 5));
  // Members are written as the users' addresses in the image, not as indexes or offsets from the
  // table: the table starts at 4, its head ends at 8, and records of 4 bytes put the users at 8
  // and 12.
  EXPECT_THAT(Slice(out, recordsFrom, 5), ElementsAre(2, 8, 0, 12, 0));  // users at 8 and 12
}

// The bytes read as length 18, one user, and a record at 4 whose rights word at 5 gives 10. The
// block at 10 opens with group 2 and size 5, and the 255 at byte 17 ends it.
TEST_F(UserTableTest, ShortGroupRecordFillsOnlyItsBytesAndMissingGroupsStayZero)
{
  MakeTable(2);
  // One user whose block holds only group 2 with 5 of its 13 bytes.
  Show(image, {18, 0, 1, 0, 0, 10, 0, 0, 0, 0, 2, 5, 1, 2, 3, 4, 5, 255});
  int pos = 0;
  // Read returns true on an error and moves the position past what it took, here the whole table.
  EXPECT_FALSE(table->GetEep()->Read(image, pos, 18));
  EXPECT_EQ(pos, 18);
  ASSERT_EQ(table->Users().size(), 1u);
  const TMostGlobalUser& u = table->Users()[0];
  // Rights the block does not give read as zero, both the tail of a short group and a group left
  // out. This differs from a new user, and from a user loaded from XML, where rights not given are
  // 255.
  EXPECT_THAT(u.Rights[2], ElementsAre(1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(u.Rights[4], ElementsAre(0, 0, 0));
  EXPECT_THAT(u.Rights[0], ::testing::Each(0));
}

struct BadImage {
  const char* what;
  Bytes bytes;
};

class BadTableImageTest : public UserTableTest, public ::testing::WithParamInterface<BadImage> {};

// The limit passed to Read is the exact length of the case's bytes, although the image's memory is
// much larger.
TEST_P(BadTableImageTest, ReadReportsAnError)
{
  MakeTable(0);
  Show(image, GetParam().bytes);
  int pos = 0;
  EXPECT_TRUE(table->GetEep()->Read(image, pos, int(GetParam().bytes.size()))) << GetParam().what;
}

// The subset record at 4 claims two members and would need 5 bytes, up to 9, in a table of length
// 6. Two users of 4 bytes would reach 12 in a table whose length says 4. The first case has no
// users at all, so no member address can match one.
INSTANTIATE_TEST_SUITE_P(
    Images, BadTableImageTest,
    ::testing::Values(BadImage{"member address of no user", {7, 0, 0, 0, 1, 0x99, 0}},
                      BadImage{"subset record beyond the end", {6, 0, 0, 0, 2, 4, 0}},
                      BadImage{"users beyond the end", {4, 0, 2, 0, 0, 0, 0, 0}},
                      BadImage{"length shorter than the head", {1, 0, 0, 0}}));

// One user whose rights word (at byte 5) points where no rights block begins: into the table's head, into
// the user's own record, a byte into the block or past the table. The read fails naming that word.
class StrayRightsWordTest : public UserTableTest, public ::testing::WithParamInterface<int> {};

// The image is that of the short group test with the rights word varied; the one valid block
// begins at 10.
TEST_P(StrayRightsWordTest, IsRefusedNamingTheWord)
{
  MakeTable(2);
  const int address = GetParam();
  Show(image, {18, 0, 1, 0, 0, uint8_t(address), 0, 0, 0, 0, 2, 5, 1, 2, 3, 4, 5, 255});
  int pos = 0;
  EXPECT_TRUE(table->GetEep()->Read(image, pos, 18));
  // The refused word is named by its own place, byte 5, and by the address it held, so a message
  // can point at both.
  EXPECT_EQ(image.LastRefusedWord().word, 5);
  EXPECT_EQ(image.LastRefusedWord().address, address);
}

// In order: the two words of the head, the start of the user's record, one byte into the block,
// the block's end byte, and an address past the 18 bytes.
INSTANTIATE_TEST_SUITE_P(Words, StrayRightsWordTest, ::testing::Values(0, 2, 4, 11, 17, 30));

TEST_F(UserTableTest, CodesAndNamesAreCutInTheImage)
{
  MakeTable(1);
  AddUser(std::string(25, '7'), std::string(300, 'x'));
  table->Users()[0].Prefix = std::string(260, 'p');
  BuildLayout();
  const Bytes b = LayOut();
  // A second table of the same variant reads the bytes back, so the lengths checked are those the
  // image carries and not the strings set above: 25 becomes 20, 300 and 260 become 254.
  VMostGlobalUserList fresh(1, nullptr);
  int pos = 0;
  EXPECT_FALSE(fresh.GetEep()->Read(image, pos, int(b.size())));
  ASSERT_EQ(fresh.Users().size(), 1u);
  EXPECT_EQ(fresh.Users()[0].Code, std::string(20, '7'));
  EXPECT_EQ(fresh.Users()[0].Name, std::string(254, 'x'));
  EXPECT_EQ(fresh.Users()[0].Prefix, std::string(254, 'p'));
}

TEST_F(UserTableTest, SubsetOver255MembersIsRefusedWithAMessage)
{
  MakeTable(0);
  AddUser();
  VKX6UserList& s = AddSubset();
  BuildLayout();
  // A record counts its members in one byte, so 256 is the first number it cannot hold. The same
  // user repeated is enough to reach it.
  Members(s).assign(256, 0);
  EXPECT_FALSE(image.LayoutSettings(true, false));
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_NE(svc.window.boxes[0].text.find("255"), std::string::npos);
}

TEST_F(UserTableTest, TableOver65535BytesIsALayoutError)
{
  MakeTable(0);
  // The names alone come to 260 * 254 = 66040 bytes, past the largest length the table's first
  // word can state.
  for (int i = 0; i < 260; ++i) AddUser("1", std::string(254, 'n'));
  BuildLayout();
  EXPECT_FALSE(image.LayoutSettings(true, false));
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_NE(svc.window.boxes[0].text.find("65535"), std::string::npos);
}

struct CodeCase {
  std::string code, next;
};

class NextUserCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(NextUserCodeTest, Steps) { EXPECT_EQ(NextUserCode(GetParam().code), GetParam().next); }

// Below 20 characters a step appends a 1; at 20 the code counts up in place. A character that is
// no digit acts like a 9 there: the x becomes 0 and carries into the 9 before it, so the end 789x
// turns into 7900. Twenty nines wrap round to twenty zeros.
INSTANTIATE_TEST_SUITE_P(Codes, NextUserCodeTest,
                         ::testing::Values(CodeCase{"9573", "95731"}, CodeCase{"", "1"},
                                           CodeCase{"123456789012345678" "19", "123456789012345678" "20"},
                                           CodeCase{std::string(20, '9'), std::string(20, '0')},
                                           CodeCase{"1234567890123456789x", "12345678901234567900"}));

TEST_F(UserTableTest, NewUserCodeSkipsAcceptedCodesFromTheConfiguredStart)
{
  kxtest::TempSettings settings;
  MakeTable(2);
  // With no users the start code itself is free and is returned without a step.
  EXPECT_EQ(table->NewUserCode(), "9573");
  AddUser("95731");
  AddUser("9573");
  root.RequestAccept();
  EXPECT_EQ(table->NewUserCode(), "957311");  // 9573 and 95731 are taken, whatever their order

  // ASSERT_TRUE leaves just the lambda when it fails, which is why the lambda must return nothing.
  auto setFirstCode = [](const char* code) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Project", true));
    reg.WriteString("FirstUserCode", code);
  };
  setFirstCode("2468");
  // No user has this code, so it is returned as configured, with no step.
  EXPECT_EQ(table->NewUserCode(), "2468");
  setFirstCode("12ab");  // not digits: the built-in default
  kxtest::DebugNoteCounter notes;
  // From the default the search runs as before: 9573 and 95731 are taken, which leads to 957311.
  EXPECT_EQ(table->NewUserCode(), "957311");
}

TEST_F(UserTableTest, DeletedUserLeavesSubsetsAtOnceAndTheArrayAtAccept)
{
  MakeTable(2);
  VKX6UserList& s = AddSubset();
  AddUser("1");
  AddUser("2");
  AddUser("3");
  SetMembers(s, {0, 1, 2});
  root.RequestAccept();

  EXPECT_TRUE(table->DeleteUser(1));
  table->ChildChanged(nullptr, false);
  // Members number the users that are left, not the places in the array. Member 1 now means the
  // user with code 3, who still stands at index 2 behind the deleted one until the accept closes
  // the gap; that is why the members are the same after it.
  EXPECT_THAT(Members(s), ElementsAre(0, 1));
  EXPECT_EQ(table->Users().size(), 3u);
  EXPECT_TRUE(table->Users()[1].Deleted);
  root.RequestAccept();
  ASSERT_EQ(table->Users().size(), 2u);
  EXPECT_EQ(table->Users()[1].Code, "3");
  EXPECT_THAT(Members(s), ElementsAre(0, 1));
}

TEST_F(UserTableTest, RevertUndoesDeletionsAndDropsUsersNeverAccepted)
{
  MakeTable(2);
  VKX6UserList& s = AddSubset();
  AddUser("1");
  AddUser("2");
  SetMembers(s, {0, 1});
  root.RequestAccept();

  // Makes a deletion, an addition, a change of members and a change of name, so that a single
  // revert has to undo all four together.
  table->DeleteUser(0);
  AddUser("3");
  SetMembers(s, {0, 1, 2});
  table->Users()[1].Name = "changed";
  table->ChildChanged(nullptr, false);
  EXPECT_TRUE(table->DiffersFromAccepted());
  root.RequestRevert();
  // Two users again: the deleted one is back and the added one, which no accept ever covered, is
  // gone.
  ASSERT_EQ(table->Users().size(), 2u);
  EXPECT_FALSE(table->Users()[0].Deleted);
  EXPECT_EQ(table->Users()[1].Name, "");
  EXPECT_THAT(Members(s), ElementsAre(0, 1));
  EXPECT_FALSE(table->DiffersFromAccepted());
}

// ---------------------------------------------------------------------------------------------

class UserTableXmlTest : public UserTableTest {
protected:
  // The element is a plain pointer into the tree that doc holds, so it must not be used once doc
  // is replaced or freed.
  UserTableXmlTest() : doc(VZelXmlNode::CreateDocument("EEPROMmap")) { element = doc->AddChild("UserList"); }
  // AddChild takes the element's name and its attributes as one string, so the attributes are
  // passed as they would stand in the file.
  VZelXmlNode* AddUserElement(const std::string& attributes)
  {
    return element->AddChild("User " + attributes);
  }
  std::unique_ptr<VZelXmlNode> doc;
  VZelXmlNode* element;
};

// The pulse is compared just where the load succeeds; the 0 in the failing cases is a filler.
struct PulseCase {
  const char* attributes;
  bool loads;
  int pulse;
};

class PulseAttributeTest : public UserTableXmlTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseAttributeTest, ReadsDecimalOrDollarHexadecimal)
{
  const PulseCase& c = GetParam();
  MakeTable(4);
  table->SetXmlNode(element);
  // An accepted user from before the load shows which way it went: a good load replaces this user,
  // a failed one leaves it. The count is 1 either way, so the checks below look at the contents.
  AddUser("kept");
  root.RequestAccept();
  AddUserElement(std::string("name=\"A\" ") + c.attributes);
  EXPECT_EQ(table->LoadFromXml(), c.loads);
  ASSERT_EQ(table->Users().size(), 1u);
  if (c.loads) {
    EXPECT_EQ(table->Users()[0].CallPulse, c.pulse);
    EXPECT_TRUE(svc.window.boxes.empty());
  } else {
    EXPECT_EQ(table->Users()[0].Code, "kept");  // the table is left as it was
    ASSERT_EQ(svc.window.boxes.size(), 1u);
    EXPECT_NE(svc.window.boxes[0].text.find("prozvoneni"), std::string::npos);
  }
}

// A missing or unreadable value falls back to 255 and the load goes on, while a number outside 0
// to 255 fails the whole load. The dollar form obeys the same range: $1FF is 511.
INSTANTIATE_TEST_SUITE_P(Values, PulseAttributeTest,
                         ::testing::Values(PulseCase{"", true, 255}, PulseCase{"prozvoneni=\"$02\"", true, 2},
                                           PulseCase{"prozvoneni=\"7\"", true, 7},
                                           PulseCase{"prozvoneni=\"x7\"", true, 255},
                                           PulseCase{"prozvoneni=\"256\"", false, 0},
                                           PulseCase{"prozvoneni=\"-1\"", false, 0},
                                           PulseCase{"prozvoneni=\"$1FF\"", false, 0}));

// A table of the formats without a call-pulse output (the A4, the A8, the A0-D3-02 before version 3)
// gives the device none: one its file gives is told as a value not used, and not kept unseen (a save
// would otherwise write it back as if the device held it).
TEST_F(UserTableXmlTest, ACallPulseOutputATableCannotHoldIsToldAndNotKept)
{
  for (const uint8_t variant : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4)}) {
    SCOPED_TRACE(int(variant));
    MakeTable(variant);
    table->SetXmlNode(element);
    // The tables of all variants share this element, so the users saved from the round before have
    // to go first.
    element->Clear(false);
    AddUserElement("id=\"0\" name=\"A\" prozvoneni=\"$02\"");
    // $FF is 255, the value that stands for no output. Nothing is lost when a table cannot hold
    // it, so it is not told as a problem.
    AddUserElement("id=\"1\" name=\"B\" prozvoneni=\"$FF\"");
    std::vector<TLoadProblem> problems;
    {
      LoadProblemScope scope(problems);
      ASSERT_TRUE(table->LoadFromXml());
    }
    ASSERT_EQ(table->Users().size(), 2u);
    const bool holds = table->HasCallPulse();
    EXPECT_EQ(table->Users()[0].CallPulse, holds ? 2 : 255);
    EXPECT_EQ(table->Users()[1].CallPulse, 255);
    if (holds) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, TLoadProblem::lpElement);
    EXPECT_EQ(problems[0].where, "UserList/User[id=0]/@prozvoneni");
    // The element still has the $02 of the input until this save rewrites it, so its absence
    // afterwards shows the value was dropped and not carried through.
    table->SaveToXml();
    EXPECT_EQ(doc->SaveToString().find("$02"), std::string::npos);
  }
}

// What the table has no place for is told, never passed over: a call-pulse output that is no number, an
// attribute or element a user cannot hold, an element of the table that is no user.
TEST_F(UserTableXmlTest, WhatAUserCannotHoldIsTold)
{
  MakeTable(4);
  table->SetXmlNode(element);
  AddUserElement("id=\"0\" name=\"A\" prozvoneni=\"x7\" Bogus=\"1\" x-note=\"for readers\"")->AddChild("CallPulse");
  element->AddChild("Other");
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    ASSERT_TRUE(table->LoadFromXml());
  }
  ASSERT_EQ(table->Users().size(), 1u);
  std::vector<std::string> where;
  for (const TLoadProblem& p : problems) where.push_back(p.where + (p.kind == TLoadProblem::lpValue ? " = " + p.text : ""));
  // The order is part of the check: the foreign element comes first although it stands after the
  // user, and its missing id leaves the brackets empty. The attribute x-note is not told, as the
  // x- prefix marks notes for readers.
  EXPECT_EQ(where, (std::vector<std::string>{"UserList/Other[id=]", "UserList/User[id=0]/@Bogus", "UserList/User[id=0]/CallPulse",
                                             "UserList/User[id=0]/@prozvoneni = x7"}));
}

TEST_F(UserTableXmlTest, RightsElementsFillTheirGroupsAndOthersAreIgnored)
{
  MakeTable(1);
  table->SetXmlNode(element);
  VZelXmlNode* u = AddUserElement("name=\"Eva\" phone=\"+420123\" prefix=\"E:\" code=\"1234\"");
  u->AddChild("rights group=\"1\"")->SetText("FF,03,00,01");
  u->AddChild("rights group=\"7\"")->SetText("01");
  // The element name is matched without regard to case, and group 4 of variant 1 has 3 bytes, of
  // which this row gives the first. Group 7 above does not exist and changes nothing.
  u->AddChild("RIGHTS group=\"4\"")->SetText("00");
  ASSERT_TRUE(table->LoadFromXml());
  const TMostGlobalUser& user = table->Users()[0];
  EXPECT_EQ(user.Name, "Eva");
  EXPECT_EQ(user.Phone, "+420123");
  EXPECT_THAT(user.Rights[1], ElementsAre(255, 3, 0, 1));
  EXPECT_THAT(user.Rights[4], ElementsAre(0, 255, 255));
  EXPECT_THAT(user.Rights[0], ::testing::Each(255));
  // A bare LoadFromXml leaves the values waiting for an accept.
  EXPECT_FALSE(table->IsAccepted());
}

// Inside a user, a rights row given again does not overrule the first, a row that does not read is not
// taken in part (its later bytes would land on other rights), and bytes past the group are told: each
// is a line of the load, by the row.
struct RightsRowCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> rows;  // group, text
  std::vector<uint8_t> group1;
  std::vector<std::string> problems;  // kind, place, text
};

// GoogleTest finds this overload by the parameter's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RightsRowCase& c, std::ostream* out) { *out << c.name; }

class RightsRowTest : public UserTableXmlTest, public ::testing::WithParamInterface<RightsRowCase> {};

// Joins kind, place and text with single spaces. A problem without text leaves a space at the end,
// and the expected lines have to carry it too.
std::vector<std::string> ProblemLines(const std::vector<TLoadProblem>& problems)
{
  std::vector<std::string> lines;
  for (const TLoadProblem& p : problems) lines.push_back(std::to_string(int(p.kind)) + " " + p.where + " " + p.text);
  return lines;
}

TEST_P(RightsRowTest, FirstRowAppliesAndEveryFaultIsTold)
{
  MakeTable(1);
  table->SetXmlNode(element);
  VZelXmlNode* u = AddUserElement("id=\"0\" name=\"Eva\"");
  for (const auto& [group, text] : GetParam().rows) u->AddChild(std::string("rights group=\"") + group + "\"")->SetText(text);
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    // Faults inside a rights row are told but do not fail the load; the user is kept with what
    // could be read.
    ASSERT_TRUE(table->LoadFromXml());
  }
  ASSERT_EQ(table->Users().size(), 1u);
  EXPECT_EQ(table->Users()[0].Rights[1], GetParam().group1);
  EXPECT_EQ(ProblemLines(problems), GetParam().problems);
}

// These pieces are built as ProblemLines builds its lines, so the expected text follows the enum's
// numbers if they move.
const std::string kRow1 = "UserList/User[id=0]/rights[group=1]";
const std::string kTwice = std::to_string(int(TLoadProblem::lpTwice)) + " ";
const std::string kValue = std::to_string(int(TLoadProblem::lpValue)) + " ";
const std::string kCut = std::to_string(int(TLoadProblem::lpCut)) + " ";

// A row applies whole or not at all: a bad second value leaves even the good first one unused, and
// the group stays at 255. An unreadable row still claims its group, so the good row after it is
// told as given twice and not applied. Extra bytes are different: the first four are taken and the
// row is told as cut.
INSTANTIATE_TEST_SUITE_P(
    Rows, RightsRowTest,
    ::testing::Values(
        RightsRowCase{"Whole", {{"1", "00,01,02,03"}}, {0, 1, 2, 3}, {}},
        RightsRowCase{"Short", {{"1", "00"}}, {0, 255, 255, 255}, {}},
        RightsRowCase{"GivenTwice", {{"1", "00,01,02,03"}, {"1", "03,03,03,03"}}, {0, 1, 2, 3}, {kTwice + kRow1 + " "}},
        RightsRowCase{"Unreadable", {{"1", "00,zz,02,03"}}, {255, 255, 255, 255}, {kValue + kRow1 + " 00,zz,02,03"}},
        RightsRowCase{"OutOfByte", {{"1", "00,1FF,02"}}, {255, 255, 255, 255}, {kValue + kRow1 + " 00,1FF,02"}},
        RightsRowCase{"NoSeparator", {{"1", "00 01"}}, {255, 255, 255, 255}, {kValue + kRow1 + " 00 01"}},
        RightsRowCase{"UnreadableThenGood", {{"1", "x"}, {"1", "01,01,01,01"}}, {255, 255, 255, 255},
                      {kValue + kRow1 + " x", kTwice + kRow1 + " "}},
        RightsRowCase{"PastTheGroup", {{"1", "00,01,02,03,04"}}, {0, 1, 2, 3}, {kCut + kRow1 + " 00,01,02,03,04"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTableXmlTest, SaveWritesUsersRightsAndSubsetMembers)
{
  MakeTable(1);
  table->SetXmlNode(element);
  VKX6UserList& s = AddSubset();
  VZelXmlNode* subsetElement = doc->AddChild("UsersNotify");
  s.SetXmlNode(subsetElement);
  AddUser("1", "Ann");
  AddUser("2");
  table->Users()[1].Phone = "+42";
  table->Users()[0].CallPulse = 2;
  Members(s) = {1, 0};
  root.DoPass(spSaveToXml);
  const std::string xml = doc->SaveToString();
  EXPECT_NE(xml.find("<User id=\"0\" name=\"Ann\" phone=\"\" prefix=\"\" code=\"1\" prozvoneni=\"$02\">"),
            std::string::npos)
      << xml;
  // The rights are written as two hexadecimal digits to a byte, and group 1 of variant 1 has 4
  // bytes. In the image a group of size 0 keeps its header, but in XML it has no element.
  EXPECT_NE(xml.find("<rights group=\"1\">FF,FF,FF,FF</rights>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("group=\"3\""), std::string::npos) << "a group of size 0 is not written";
  // A member is saved by its user's id; the x- attributes beside it repeat the phone or name for a
  // reader, and an empty one is left out.
  EXPECT_NE(xml.find("<User id=\"1\" x-phone=\"+42\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<User id=\"0\" x-name=\"Ann\"/>"), std::string::npos) << xml;

  // Reading it back: members keep their order, ids out of range are skipped.
  subsetElement->AddChild("User id=\"5\"");
  kxtest::DebugNoteCounter notes;
  root.DoPass(spLoadFromXml);
  EXPECT_EQ(table->Users().size(), 2u);
  EXPECT_THAT(Members(s), ElementsAre(1, 0));
  // The one note is for id 5, which names no user among the two.
  EXPECT_EQ(notes.notes.size(), 1u);
}

TEST_F(UserTableXmlTest, SubsetOver255MembersInXmlIsCutWithAMessage)
{
  MakeTable(0);
  table->SetXmlNode(element);
  for (int i = 0; i < 300; ++i) AddUserElement("id=\"" + std::to_string(i) + "\"");
  VKX6UserList& s = AddSubset();
  VZelXmlNode* subsetElement = doc->AddChild("UsersNotify");
  for (int i = 0; i < 300; ++i) subsetElement->AddChild("User id=\"" + std::to_string(i) + "\"");
  s.SetXmlNode(subsetElement);
  root.DoPass(spLoadFromXml);
  // Loading cuts the list to what a record can count, whereas laying out a longer one is refused.
  // One box covers the whole subset, not one for each of the 45 members dropped.
  EXPECT_EQ(Members(s).size(), 255u);
  EXPECT_EQ(svc.window.boxes.size(), 1u);
}

// Every user stands at the place its id gives and every member finds that user, whatever order the file
// lists them in and wherever its ids leave gaps; an id given again, or beyond the table's places, is told
// by the user that gives it (its ordinal), and the first user with an id keeps the members naming it.
struct IdPlaceCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> users;  // id attribute as written (none: nullptr), name
  std::vector<const char*> members;                        // ids as the subset writes them
  std::vector<std::string> order;                          // the names, place by place
  std::vector<std::string> memberNames;
  std::vector<std::string> problems;  // kind, place, text
};

void PrintTo(const IdPlaceCase& c, std::ostream* out) { *out << c.name; }

class IdPlaceTest : public UserTableXmlTest, public ::testing::WithParamInterface<IdPlaceCase> {};

TEST_P(IdPlaceTest, EveryMemberFindsTheUserItsIdNames)
{
  const IdPlaceCase& c = GetParam();
  MakeTable(1);
  table->SetXmlNode(element);
  for (const auto& [id, name] : c.users)
    AddUserElement((id ? std::string("id=\"") + id + "\" " : std::string()) + "name=\"" + name + "\"");
  VKX6UserList& s = AddSubset();
  VZelXmlNode* subsetElement = doc->AddChild("UsersNotify");
  for (const char* id : c.members) subsetElement->AddChild(std::string("User id=\"") + id + "\"");
  s.SetXmlNode(subsetElement);
  std::vector<TLoadProblem> problems = kxtest::LoadPassProblems(root);
  std::vector<std::string> order, memberNames;
  for (const TMostGlobalUser& u : table->Users()) order.push_back(u.Name);
  // Members are compared by the names they lead to, so the check holds however the users are
  // numbered.
  for (int32_t m : Members(s)) memberNames.push_back(table->Users()[size_t(m)].Name);
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(memberNames, c.memberNames);
  EXPECT_EQ(ProblemLines(problems), c.problems);

  // Saved, the table names its users 0, 1, 2 ... and the members follow them: a second load is the same.
  root.DoPass(spSaveToXml);
  problems = kxtest::LoadPassProblems(root);
  std::vector<std::string> again;
  for (int32_t m : Members(s)) again.push_back(table->Users()[size_t(m)].Name);
  EXPECT_EQ(again, c.memberNames);
  EXPECT_EQ(table->Users().size(), c.order.size());
  // The save has given out new ids and left out the members that led nowhere, so even the cases
  // with faults load clean the second time.
  EXPECT_EQ(ProblemLines(problems), std::vector<std::string>{});
}

const std::string kId0 = "UserList/User[id=0]/@id";

// Users are placed by rising id with gaps closed: ids 0, 7, 3 give places 0, 2, 1, and member 7
// finds Eva at place 2. Without ids the order in the file counts. In IdTwice the second user with
// id 0 is told with its ordinal 1, counted from zero, and member 1 still means Petr, who ends up
// at place 2. In MemberOfNoUser a place 1 exists, but no user has id 1, so the member is dropped.
INSTANTIATE_TEST_SUITE_P(
    Tables, IdPlaceTest,
    ::testing::Values(
        IdPlaceCase{"InOrder", {{"0", "Jan"}, {"1", "Eva"}}, {"1"}, {"Jan", "Eva"}, {"Eva"}, {}},
        IdPlaceCase{"Swapped", {{"1", "Eva"}, {"0", "Jan"}}, {"1", "0"}, {"Jan", "Eva"}, {"Eva", "Jan"}, {}},
        IdPlaceCase{"Rotated", {{"2", "Petr"}, {"0", "Jan"}, {"1", "Eva"}}, {"1", "2", "0"}, {"Jan", "Eva", "Petr"},
                    {"Eva", "Petr", "Jan"}, {}},
        IdPlaceCase{"Gap", {{"0", "Jan"}, {"7", "Eva"}, {"3", "Petr"}}, {"7", "3"}, {"Jan", "Petr", "Eva"},
                    {"Eva", "Petr"}, {}},
        IdPlaceCase{"NoIds", {{nullptr, "Jan"}, {nullptr, "Eva"}}, {"1"}, {"Jan", "Eva"}, {"Eva"}, {}},
        IdPlaceCase{"IdTwice", {{"0", "Jan"}, {"0", "Eva"}, {"1", "Petr"}}, {"0", "1"}, {"Jan", "Eva", "Petr"},
                    {"Jan", "Petr"}, {kTwice + kId0 + " 1"}},
        IdPlaceCase{"IdNoNumber", {{"x", "Jan"}, {"0", "Eva"}}, {"0"}, {"Eva", "Jan"}, {"Eva"},
                    {kValue + "UserList/User[id=x]/@id x"}},
        IdPlaceCase{"MemberTwice", {{"0", "Jan"}, {"1", "Eva"}}, {"1", "1", "0"}, {"Jan", "Eva"}, {"Eva", "Jan"},
                    {kTwice + "UsersNotify/User[id=1] "}},
        IdPlaceCase{"MemberOfNoUser", {{"0", "Jan"}, {"2", "Eva"}}, {"1", "2"}, {"Jan", "Eva"}, {"Eva"},
                    {std::to_string(int(TLoadProblem::lpElement)) + " UsersNotify/User[id=1] "}}),
    [](const auto& info) { return std::string(info.param.name); });

// An id beyond what the table's count word can place is told by its user, who follows the others.
TEST_F(UserTableXmlTest, AnIdBeyondThePlacesIsToldAndTheUserFollows)
{
  MakeTable(1);
  table->SetXmlNode(element);
  // Listed first yet placed last: 70000 is past 65535, the most a word can count, so the id gives
  // no place.
  AddUserElement("id=\"70000\" name=\"Eva\"");
  AddUserElement("id=\"1\" name=\"Jan\"");
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    ASSERT_TRUE(table->LoadFromXml());
  }
  ASSERT_EQ(table->Users().size(), 2u);
  EXPECT_EQ(table->Users()[0].Name, "Jan");
  EXPECT_EQ(table->Users()[1].Name, "Eva");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].where, "UserList/User[id=70000]/@id");
  EXPECT_EQ(problems[0].reason, TLoadProblem::lrPastPlaces);
}

// ---------------------------------------------------------------------------------------------

TEST_F(UserTableTest, EmptyCodeWarningComesOnceForEachWriteOfTheConfiguration)
{
  MakeTable(2);
  VKX6UserList& notify = AddSubset();
  VKX6UserList& config = AddSubset("HintUsersCanConfigure");
  // The warning is switched on for one subset, so the empty code of a member of the other one
  // passes silently.
  config.WarnEmptyCodes = true;
  BuildLayout();
  AddUser("1234");
  AddUser("");
  SetMembers(notify, {1});  // the warning is only about users who may configure
  SetMembers(config, {0});
  root.RequestAccept();
  // Both ways of laying out are tried, a write and a measuring, while the configuring subset holds
  // just the user with a code.
  LayOut();
  image.UpdateSizeLabels();
  EXPECT_TRUE(svc.window.boxes.empty());

  SetMembers(config, {0, 1});
  root.RequestAccept();
  LayOut();
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].flags, MB_ICONWARNING);
  // The expected words go through the same conversion as the default text, so the two can be
  // compared whatever it does to the accented letters.
  EXPECT_NE(svc.window.boxes[0].text.find(modelsvc::UiDefaultLossy("prázdné heslo")), std::string::npos);
  image.UpdateSizeLabels();
  EXPECT_EQ(svc.window.boxes.size(), 1u) << "measuring shows nothing";
  LayOut();
  EXPECT_EQ(svc.window.boxes.size(), 2u);
}

TEST_F(UserTableTest, SubsetAddressWordsFindTheirRecordsWhenRead)
{
  MakeTable(2);
  VKX6UserList& a = AddSubset();
  VKX6UserList& b = AddSubset();
  BuildLayout();
  AddUser("1");
  AddUser("2");
  SetMembers(a, {1});
  SetMembers(b, {1, 0});
  root.RequestAccept();
  const Bytes written = LayOut();

  // The model is emptied so that whatever the checks find must have come from the bytes. The users
  // go too, since the members have to be matched to addresses of users read anew.
  Members(a).clear();
  Members(b).clear();
  table->Users().clear();
  image.ClearShowingTags();
  Show(image, written);
  ASSERT_GE(image.Interpret(), 0);
  EXPECT_THAT(Members(a), ElementsAre(1));
  EXPECT_THAT(Members(b), ElementsAre(1, 0));
  EXPECT_EQ(table->Users()[1].Code, "2");
  // No accept is requested after Interpret, yet the table stands accepted, unlike after a bare
  // load from XML.
  EXPECT_TRUE(table->IsAccepted());
}

TEST_F(UserTableTest, UnregisteredSubsetsAreDroppedAndOwnersRenumbered)
{
  MakeTable(2);
  // Made by hand and not through AddSubset, so the test owns it and can free it, and BuildLayout
  // holds no pointers to it. Its construction alone takes index 0 in the table.
  auto first = std::make_unique<VKX6UserList>(&root, *table, "k", "c");
  VKX6UserList& second = AddSubset();
  BuildLayout();
  EXPECT_EQ(second.SubsetIndex(), 1);
  first.reset();
  LayOut();
  // Checked after a layout: by then the place of the freed subset is gone and the one behind it
  // has moved from 1 to 0.
  EXPECT_EQ(second.SubsetIndex(), 0);
  EXPECT_EQ(table->Subsets().size(), 1u);
}

TEST(UserTableLifetime, TableGoneBeforeItsSubsetsLeavesThemUnregistered)
{
  kxtest::FakeServices svc;
  svc.window.hasLanguage = true;
  // Captions are looked up by the key under EEPROM. The other subset's key has no text here, so it
  // shows the default it was built with.
  svc.window.language.texts["EEPROM/HintUsersCanConfigure"] = "May configure";
  auto table = std::make_unique<VMostGlobalUserList>(2, nullptr);
  VKX6UserList subset(nullptr, *table, "HintUsersCanConfigure", "Mohou konfigurovat");
  VKX6UserList other(nullptr, *table, "HintUsersNotify", "Zasílat kopie STATUS");
  EXPECT_EQ(subset.GetCaption(), "May configure");
  EXPECT_EQ(other.GetCaption(), modelsvc::UiDefaultLossy("Zasílat kopie STATUS"));
  // Left to the end of the scope, the subsets would go first, being declared later. Freeing the
  // table here forces the other order, and the subset then reports -1 in place of an index.
  table.reset();
  EXPECT_EQ(subset.SubsetIndex(), -1);
}

// The value counts outputs from 0 and the text from 1, so 7 is DOut 8. DOut 0 would lie below the
// first output and throws, while a dash stands for 255, no output.
TEST(UserTablePulseText, ConvertsBothWays)
{
  EXPECT_EQ(VMostGlobalUserList::PulseOutputToText(255), "-");
  EXPECT_EQ(VMostGlobalUserList::PulseOutputToText(0), "DOut 1");
  EXPECT_EQ(VMostGlobalUserList::TextToPulseOutput("DOut 8"), 7);
  EXPECT_EQ(VMostGlobalUserList::TextToPulseOutput("-"), 255);
  EXPECT_THROW(VMostGlobalUserList::TextToPulseOutput("DOut 0"), std::out_of_range);
}

} // namespace

namespace {

// Counts through references to the test's own variables, so the counts and the freed flag can
// still be read after the binding is destroyed. Those variables must outlive it.
class CountingBinding : public VSetting {
public:
  CountingBinding(int& passes, int& refreshes, bool& freed) : passes_(passes), refreshes_(refreshes), freed_(freed) {}
  ~CountingBinding() override { freed_ = true; }
  bool DoPass(int pass) override
  {
    ++passes_;
    // True for the save pass alone, which gives the test a known answer to look for from the
    // table's DoPass.
    return pass == spSaveToXml;
  }
  void Refresh() override { ++refreshes_; }

private:
  int& passes_;
  int& refreshes_;
  bool& freed_;
};

TEST(UserTableBindings, TakePartInThePassesAndGoWithTheTable)
{
  int passes = 0, refreshes = 0;
  bool freed = false, keptFreed = false;
  auto table = std::make_unique<VMostGlobalUserList>(2, nullptr);
  table->AddBinding(std::make_unique<CountingBinding>(passes, refreshes, freed));
  auto kept = std::make_unique<CountingBinding>(passes, refreshes, keptFreed);
  table->AddBinding(std::move(kept));
  EXPECT_TRUE(table->DoPass(spSaveToXml));
  // Both bindings add to the same counters, so one pass over the table gives 2.
  EXPECT_EQ(passes, 2);
  table->Refresh();
  EXPECT_EQ(refreshes, 2);
  VSetting* second = nullptr;
  {
    // A binding taken back is the caller's again.
    int p = 0, r = 0;
    bool f = false;
    auto third = std::make_unique<CountingBinding>(p, r, f);
    // The address is taken before the move, which leaves the smart pointer empty.
    second = third.get();
    table->AddBinding(std::move(third));
    // The table hands ownership back, so the binding is freed at the end of this block, while the
    // counters it refers to still exist.
    std::unique_ptr<VSetting> back = table->RemoveBinding(second);
    EXPECT_EQ(back.get(), second);
  }
  table.reset();
  EXPECT_TRUE(freed);
  EXPECT_TRUE(keptFreed);
}

} // namespace
