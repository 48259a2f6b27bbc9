/*
 * Checks the rules behind editing a user table: cutting and marking typed text, keeping codes
 * apart, deleting, moving rows, toggling rights and building display texts. The table cases fill
 * one VMostGlobalUserList through Add, run a rule on it and read Users() or Subsets() back. Users
 * and subset members are tied together by index, so a rule that moves or deletes rows has to
 * update both. Where codes are compared with accepted ones, table.Accept() runs after the users
 * are added and before the rule. The text cases need no table.
 */
#include "ListsFixture.h"

#include "lists/UserTreeRules.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/ModelServices.h"
#include "model/ValueCodings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;

namespace {

// The base fixture supplies root, which therefore exists before table is bound to the list handed
// over to it. The reference stays usable for the whole case.
class UserTreeRulesTest : public kxtest::ImageFixture {
protected:
  UserTreeRulesTest() : table(root.Add(std::make_unique<VMostGlobalUserList>(4, nullptr))) {}
  // Goes through AddTreeUser, so the row has its rights and default code before the name is
  // replaced. An empty code keeps that default. The result is an index, which stays valid when the
  // vector grows.
  int Add(const std::string& name, const std::string& code = {})
  {
    const int i = AddTreeUser(table);
    table.Users()[size_t(i)].Name = name;
    if (!code.empty()) table.Users()[size_t(i)].Code = code;
    return i;
  }
  // Copies the names in row order, so one comparison shows where each user ended up after a move.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> n;
    for (const TMostGlobalUser& u : table.Users()) n.push_back(u.Name);
    return n;
  }
  VMostGlobalUserList& table;
};

struct FilterCase {
  const char* text;
  int max;
  const char* result;
  bool changed;
};

class FilterUserTextTest : public ::testing::TestWithParam<FilterCase> {};

// Names and prefixes are held as typed, as a file gives them; only the field's length cuts them.
TEST_P(FilterUserTextTest, CutsOnly)
{
  const FilterCase& c = GetParam();
  bool changed = false;
  EXPECT_EQ(FilterUserText(c.text, c.max, changed), c.result);
  EXPECT_EQ(changed, c.changed);
}

// The literals are split after \xDF because the following "e" is a hex digit and would be read as
// part of the escape. With a limit of 5, "Novakova" keeps "Novak" and sets the flag; brackets and
// "^" pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, FilterUserTextTest,
                         ::testing::Values(FilterCase{"Novak", 254, "Novak", false},
                                           FilterCase{"Novakova", 5, "Novak", true},
                                           FilterCase{"[ALARM]", 100, "[ALARM]", false},
                                           FilterCase{"a^b Stra\xDF" "e", 100, "a^b Stra\xDF" "e", false},
                                           FilterCase{"abc", 2, "ab", true}));

TEST(FilterCodeDigitsTest, KeepsDigitsOfTheFirstCharacters)
{
  // Starts as true, so the first EXPECT_FALSE proves that the call itself clears the flag.
  bool changed = true;
  EXPECT_EQ(FilterCodeDigits("1234", 20, changed), "1234");
  EXPECT_FALSE(changed);
  // The letter is dropped and the digits around it close up: "12a4" becomes "124".
  EXPECT_EQ(FilterCodeDigits("12a4", 20, changed), "124");
  EXPECT_TRUE(changed);
  EXPECT_EQ(FilterCodeDigits("123456", 4, changed), "1234");
  EXPECT_TRUE(changed);
}

TEST(TypedTextMarkTest, PhoneIsBlueWhenNormalisedAndRedWhenItCannotBeEncoded)
{
  EXPECT_EQ(TypedTextMark(ucPhone, "+420123456789"), TCellMark::Normal);
  // Separators are dropped, "00" and a type after a comma turn into the "+" form; a number beyond
  // 20 digits cannot be coded whole.
  EXPECT_EQ(TypedTextMark(ucPhone, "123456789012345678901"), TCellMark::Error);
  EXPECT_EQ(TypedTextMark(ucPhone, "420,145"), TCellMark::Changed);
  EXPECT_EQ(TypedTextMark(ucPhone, "+420 123"), TCellMark::Changed);
  EXPECT_EQ(TypedTextMark(ucPhone, "00420123"), TCellMark::Changed);
  // Text that leaves no digit is an error, not a mere change, and so is an empty phone.
  EXPECT_EQ(TypedTextMark(ucPhone, "abc"), TCellMark::Error);
  EXPECT_EQ(TypedTextMark(ucPhone, ""), TCellMark::Error);
  EXPECT_EQ(TypedTextMark(ucPrefix, "a^"), TCellMark::Normal);
}

TEST_F(UserTreeRulesTest, PhoneIsStoredInItsRoundTripForm)
{
  Add("A");
  TMostGlobalUser& u = table.Users()[0];
  ASSERT_TRUE(SetUserCell(u, ucPhone, "+420 123"));
  bool error = false;
  // The expected value is computed by coding and decoding the same input, so the case follows the
  // phone coding instead of fixing one spelling. The next check proves that the typed form was not
  // simply kept.
  EXPECT_EQ(u.Phone, DecodePhonePdu(EncodePhonePdu("+420 123", error)));
  EXPECT_NE(u.Phone, "+420 123");
}

TEST_F(UserTreeRulesTest, AddedUserIsNamedByItsIndexWithAFreeCode)
{
  Add("A", "9573");
  table.Accept();
  // The new user has index 1, hence "N1". Code 9573 is taken, so it gets that code with a 1
  // appended.
  const int i = AddTreeUser(table);
  EXPECT_EQ(table.Users()[size_t(i)].Name, "N1");
  EXPECT_EQ(table.Users()[size_t(i)].Code, "95731");
  EXPECT_EQ(table.Users()[size_t(i)].CallPulse, 255);
  EXPECT_EQ(table.Users()[size_t(i)].Rights[4].size(), size_t(table.GroupSize(4)));
}

TEST_F(UserTreeRulesTest, TypedCodeWinsAndCollidingCodesMoveOnUntilRetyped)
{
  Add("A", "1111");
  Add("B", "2222");
  Add("C", "22221");
  // Makes 2222 the accepted code of B, which B returns to once nobody else claims it.
  table.Accept();
  // B's code is typed into C: B moves on past C's old code, C keeps what was typed.
  EXPECT_TRUE(SetEditedCode(table.Users(), 2, "2222"));
  EXPECT_EQ(table.Users()[2].Code, "2222");
  EXPECT_EQ(table.Users()[1].Code, "22221");
  // Typing on: B gets its accepted code back.
  EXPECT_FALSE(SetEditedCode(table.Users(), 2, "22223"));
  EXPECT_EQ(table.Users()[1].Code, "2222");
  // The "x" is filtered out, so the result is true without any clash.
  EXPECT_TRUE(SetEditedCode(table.Users(), 2, "12x"));
  EXPECT_EQ(table.Users()[2].Code, "12");
}

TEST_F(UserTreeRulesTest, DeleteMarksSelectedFromTheLastAndAsksByCount)
{
  for (const char* n : {"A", "B", "C", "D"}) Add(n);
  auto& subset = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "K", "Caption"));
  table.Subsets()[size_t(subset.SubsetIndex())].Members = {0, 1, 3};
  // Deleted users keep their rows and only get a flag, so indexes 1 and 3 can still be read. The
  // subset drops both and keeps 0.
  EXPECT_EQ(DeleteSelectedUsers(table, {false, true, false, true}), 2);
  EXPECT_TRUE(table.Users()[1].Deleted && table.Users()[3].Deleted);
  EXPECT_THAT(table.Subsets()[size_t(subset.SubsetIndex())].Members, ElementsAre(0));
  // Only the text for two users is supplied, so a count of 5 falls back to the built-in sentence.
  svc.window.hasLanguage = true;
  svc.window.language.texts["Texts/ReallyDeleteUsers_2"] = "Remove both?";
  EXPECT_EQ(ReallyDeleteUsersText(2), "Remove both?");
  EXPECT_EQ(ReallyDeleteUsersText(5), modelsvc::UiDefaultLossy("Skutečně chcete smazat všech 5 vybraných uživatelů?"));
}

TEST_F(UserTreeRulesTest, UpMovesBlockAndCarriesRightsAndSubsetMembers)
{
  for (const char* n : {"U0", "U1", "U2", "U3"}) Add(n);
  // Marks U2 in both the edited and the accepted rights, so the checks below can follow both
  // copies to its new row.
  table.Users()[2].Rights[0][0] = 1;
  table.Users()[2].AcceptedRights[0][0] = 1;
  auto& subset = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "K", "Caption"));
  TMostGlobalSubset& s = table.Subsets()[size_t(subset.SubsetIndex())];
  // Rows counted from 1: rows 2 and 3 are users 1 and 2, the subset holds rows 1 and 3.
  s.Members = s.AcceptedMembers = {0, 2};
  std::vector<bool> selected{false, true, true, false};
  int focused = 2;
  ASSERT_TRUE(CanMoveUsersUp(selected));
  ASSERT_TRUE(MoveUsersUp(table, selected, focused));
  EXPECT_THAT(Names(), ElementsAre("U1", "U2", "U0", "U3"));
  EXPECT_THAT(selected, ElementsAre(true, true, false, false));
  // Focus was on U2, which is now in row 1, but it lands on row 0, the top of the moved block.
  EXPECT_EQ(focused, 0);
  // ... and afterwards rows 3 and 2.
  EXPECT_THAT(s.Members, ElementsAre(2, 1));
  EXPECT_THAT(s.AcceptedMembers, ElementsAre(2, 1));
  EXPECT_EQ(table.Users()[1].Rights[0][0], 1);
  EXPECT_EQ(table.Users()[1].AcceptedRights[0][0], 1);
  EXPECT_EQ(table.Users()[2].Rights[0][0], 255);
  EXPECT_FALSE(CanMoveUsersUp(selected));
}

TEST_F(UserTreeRulesTest, DownIsTheMirrorOfUp)
{
  for (const char* n : {"U0", "U1", "U2", "U3"}) Add(n);
  auto& subset = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "K", "Caption"));
  TMostGlobalSubset& s = table.Subsets()[size_t(subset.SubsetIndex())];
  s.Members = {0, 1, 3};
  std::vector<bool> selected{true, false, true, false};
  int focused = 0;
  ASSERT_TRUE(MoveUsersDown(table, selected, focused));
  EXPECT_THAT(Names(), ElementsAre("U1", "U0", "U3", "U2"));
  EXPECT_THAT(selected, ElementsAre(false, true, false, true));
  // Users 0 and 1 swap, as do 2 and 3, so {0, 1, 3} becomes {1, 0, 2}. The order of the members is
  // kept, not sorted.
  EXPECT_THAT(s.Members, ElementsAre(1, 0, 2));
  EXPECT_EQ(focused, 1);
  // The selected last row cannot move, but row 1 still has an unselected row below it, and that is
  // enough.
  EXPECT_TRUE(CanMoveUsersDown(selected));
  EXPECT_FALSE(CanMoveUsersDown({false, false, true}));
}

TEST_F(UserTreeRulesTest, GroupClickClearsThenSetsTheBitOnAllRights)
{
  Add("A");
  TMostGlobalUser& u = table.Users()[0];
  // Without this check the loops below would pass on an empty vector.
  ASSERT_FALSE(u.Rights[0].empty());
  // The result is the state the next click should set. Index -1 stands for the whole group; the
  // bit is set everywhere at first, so a click clears it.
  EXPECT_FALSE(RightsClickState(u, 0, -1, 0));
  EXPECT_TRUE(SetRight(u, 0, -1, 0, false));
  for (uint8_t b : u.Rights[0]) EXPECT_EQ(b, 0xFE);
  EXPECT_TRUE(RightsClickState(u, 0, -1, 0));
  SetRight(u, 0, 1, 0, true);
  // Only right 1 has the bit again, so Any holds it and All does not. A mixed group is set by the
  // next click, not cleared.
  const TRightsState mixed = GetRightsState(u, 0, -1);
  EXPECT_TRUE((mixed.Any & 1) && !(mixed.All & 1));
  EXPECT_TRUE(RightsClickState(u, 0, -1, 0));
  SetRight(u, 0, -1, 0, true);
  for (uint8_t b : u.Rights[0]) EXPECT_EQ(b, 0xFF);
}

TEST(PickedUserTextTest, NameThenPhoneThenIndex)
{
  TMostGlobalUser u;
  EXPECT_EQ(PickedUserText(u, 3), "[U3]");
  u.Phone = "+420123";
  EXPECT_EQ(PickedUserText(u, 3), "(+420123)");
  u.Name = "Eva";
  EXPECT_EQ(PickedUserText(u, 3), "Eva");
  u.Code = "12";
  // The output is counted from 1 in the hint, so 1 reads "DOut 2". That line appears only when a
  // fifth label is given.
  u.CallPulse = 1;
  EXPECT_EQ(PickedUserHint(u, {"P", "N", "C", "X"}), "P: +420123\r\nN: Eva\r\nC: 12");
  EXPECT_EQ(PickedUserHint(u, {"P", "N", "C", "X", "D"}), "P: +420123\r\nN: Eva\r\nC: 12\r\nD: DOut 2");
}

} // namespace
