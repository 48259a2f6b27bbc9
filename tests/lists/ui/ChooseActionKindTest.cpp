/*
 * Checks which row number the action kind dialog returns, and the help text it shows, for two,
 * three and no kinds. The dialog blocks while open, so the fixture queues a step that runs inside
 * it, notes the row count and ends it.
 */
#include "support/MessageBoxResponder.h"
#include "model/FakeServices.h"

#include "lists/ui/TFormChooseActionKindV2.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ChooseActionKindTest : public ::testing::Test {
protected:
  // Runs Choose and, once the window shows, the given step (which must end the window).
  int ChooseWith(int kinds, std::function<void()> step)
  {
    // Must be queued before Choose, which does not return until the window ends; the references it
    // captures stay valid for that long.
    QTimer::singleShot(0, &form, [&] {
      rows = form.VirtualStringTree1->RootNodeCount();
      step();
    });
    return form.Choose(kinds);
  }

  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  TFormChooseActionKindV2 form;
  uint32_t rows = 0;
};

TEST_F(ChooseActionKindTest, TwoKindsOfferNoDominoAndOkGivesTheFocusedRow)
{
  EXPECT_EQ(ChooseWith(2, [&] { form.BtnOk->click(); }), 0);
  EXPECT_EQ(rows, 2u);
  // The label is compared in the interface's 8-bit text, where \xed is the accented i.
  EXPECT_EQ(platform::QStringToUiLossy(form.LabelHelp->text()), "Standardn\xed SMS");
}

TEST_F(ChooseActionKindTest, ThirdKindIsTheDominoCallWithItsHelp)
{
  EXPECT_EQ(ChooseWith(3,
                       [&] {
                         platform::VirtualStringTree* t = form.VirtualStringTree1;
                         // From the first row, two steps down reach row 2, the value Choose then
                         // returns.
                         t->SetFocusedNode(t->GetNext(t->GetNext(t->GetFirst())));
                         EXPECT_TRUE(form.LabelHelp->text().startsWith("Po"));
                         form.BtnOk->click();
                       }),
            2);
  EXPECT_EQ(rows, 3u);
}

TEST_F(ChooseActionKindTest, CancelOrNoRowGivesMinusOne)
{
  EXPECT_EQ(ChooseWith(3, [&] { form.BtnCancel->click(); }), -1);
  // With no kinds there is no row to accept, so closing the window counts as a cancel.
  EXPECT_EQ(ChooseWith(0,
                       [&] {
                         EXPECT_FALSE(form.BtnOk->isEnabled());
                         form.close();
                       }),
            -1);
  EXPECT_EQ(rows, 0u);
}

} // namespace
