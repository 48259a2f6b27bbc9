/*
 * Checks that a title button finds its form through its owners while being constructed, and that
 * construction throws when there is none. Buttons made one after the other get consecutive
 * hit-test codes.
 */
#include "foundation/ui/VZelTitleButton.h"
#include "platform/ui/Form.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(TitleButton, NeedsAFormAmongItsOwners)
{
  QObject module;
  try {
    VZelTitleButton button(&module);
    FAIL() << "a button without a form was made";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "VZelTitleButton must be placed on a TCustomForm descendant");
  }
  // The failed construction must not leave a child behind in its owner.
  EXPECT_TRUE(module.children().isEmpty());
}

TEST(TitleButton, FindsTheFormUpTheOwnerChainAndGetsItsOwnHitTestCode)
{
  platform::Form form;
  // The panel is not a form, so the first button has to climb one level further than the second.
  auto* panel = new QWidget(&form);
  auto* first = new VZelTitleButton(panel);
  auto* second = new VZelTitleButton(&form);
  EXPECT_EQ(first->Form(), &form);
  EXPECT_GE(first->HitTestCode(), 200);
  EXPECT_EQ(second->HitTestCode(), first->HitTestCode() + 1);
  EXPECT_EQ(first->Kind, titleBtnKindTrayMinimize);
  EXPECT_TRUE(first->Visible);
  EXPECT_TRUE(first->PaintOffscreen);
  EXPECT_FALSE(first->KeepPressed);
}

} // namespace
