/*
 * Exercises two ways to drop the objects a list owns: FreeListObjects destroys them but keeps the
 * entries, ClearListObjects removes the entries too. Each Tracked object counts itself in and out
 * of a shared counter, so zero proves destruction.
 */
#include "foundation/ZelStringList.h"

#include <gtest/gtest.h>

namespace {

class Tracked : public TZelListObject {
public:
  explicit Tracked(int& alive) : alive_(alive) { ++alive_; }
  ~Tracked() override { --alive_; }

private:
  int& alive_;
};

TEST(StringListTest, FreeKeepsTextsClearEmpties)
{
  // Declared before the list so that it outlives the objects that refer to it.
  int alive = 0;
  TZelStringList list;
  list.push_back({"COM1", std::make_unique<Tracked>(alive)});
  list.push_back({"COM2", nullptr});
  list.push_back({"COM3", std::make_unique<Tracked>(alive)});
  FreeListObjects(&list);
  EXPECT_EQ(alive, 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].Text, "COM3");
  EXPECT_EQ(list[0].Object, nullptr);

  list[1].Object = std::make_unique<Tracked>(alive);
  ClearListObjects(&list);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(list.empty());
  FreeListObjects(nullptr);
  ClearListObjects(nullptr);
}

} // namespace
