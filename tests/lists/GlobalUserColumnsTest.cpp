/*
 * Checks how the columns of the user tree map to a user's four texts, how typed text is stored,
 * and where adding users stops. The functions reach the table through its interface, so a fake one
 * on plain vectors records their calls. Kinds run name, phone, prefix, code, while the columns
 * show the code before the prefix.
 */
#include "lists/GlobalUserColumns.h"
#include "model/ValueCodings.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Stands in for the older devices' user table.
class FakeGlobalUserTable : public IGlobalUserTable {
public:
  int UserCount() const override { return int(users.size()); }
  // Indexes without a range check, so user and kind must be valid on entry.
  std::string UserText(int user, int kind) const override { return users[size_t(user)][size_t(kind)]; }
  void SetUserText(int user, int kind, const std::string& text) override { users[size_t(user)][size_t(kind)] = text; }
  void Reindex(int kind) override { reindexed.push_back(kind); }
  void TableChanged() override { ++changes; }
  // Has no limit of its own, so the stop at 254 has to come from the code under test.
  bool AddUser() override
  {
    users.push_back({"N", "1", "", "7358"});
    return true;
  }
  bool DeleteUser(int) override { return false; }
  void RequestAccept() override {}
  void RequestRevert() override {}

  std::vector<std::array<std::string, 4>> users;
  std::vector<int> reindexed;
  int changes = 0;
};

// A kind of -1 marks a column without a text, whose cell is empty and whose limit is 0.
struct ColumnCase {
  int column;
  int kind;
  int maxLength;
};

class GlobalUserColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(GlobalUserColumnTest, ColumnShowsItsKindWithItsLimit)
{
  const ColumnCase& c = GetParam();
  FakeGlobalUserTable t;
  t.users.push_back({"Name", "123", "Pre", "4444"});
  EXPECT_EQ(globalusers::ColumnKind(c.column), c.kind);
  EXPECT_EQ(globalusers::ColumnMaxLength(c.column), c.maxLength);
  EXPECT_EQ(globalusers::CellText(t, 0, c.column), c.kind < 0 ? std::string() : t.users[0][size_t(c.kind)]);
}

INSTANTIATE_TEST_SUITE_P(Columns, GlobalUserColumnTest,
                         ::testing::Values(ColumnCase{0, 0, 100}, ColumnCase{1, 1, 20}, ColumnCase{2, 3, 20},
                                           ColumnCase{3, 2, 100}, ColumnCase{4, -1, 0}));

TEST(GlobalUserColumnsTest, NewTextNormalisesThePhoneAndReindexesTheKind)
{
  FakeGlobalUserTable t;
  t.users.push_back({"A", "1", "", "1"});
  // A number beyond 20 digits is refused whole, never cut; one typed with separators is taken.
  globalusers::NewText(t, 0, 1, "123456789012345678901");
  EXPECT_EQ(t.users[0][1], "1");
  EXPECT_TRUE(t.reindexed.empty());
  globalusers::NewText(t, 0, 1, " 00420 777-111 222");
  // The leading 00 becomes a plus, and the blanks and hyphen drop out.
  EXPECT_EQ(t.users[0][1], "+420777111222");
  globalusers::NewText(t, 0, 2, "9999");
  EXPECT_EQ(t.users[0][3], "9999");
  EXPECT_EQ(t.reindexed, (std::vector<int>{1, 3}));
  EXPECT_EQ(t.changes, 2);
  // With one user in the table, row 5 must be turned away before the fake indexes with it.
  globalusers::NewText(t, 5, 0, "nobody");
  EXPECT_EQ(t.changes, 2);
}

TEST(GlobalUserColumnsTest, AddingStopsAt254Users)
{
  FakeGlobalUserTable t;
  t.users.resize(253);
  EXPECT_TRUE(globalusers::AddUser(t));
  EXPECT_FALSE(globalusers::CanAddUser(t));
  EXPECT_FALSE(globalusers::AddUser(t));
  EXPECT_EQ(t.UserCount(), 254);
}

} // namespace
