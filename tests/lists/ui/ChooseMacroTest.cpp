/*
 * Checks how the model key decides which macros the dialog offers, and that the chosen row is
 * copied out only on OK. ChooseRow queues the selection and the click on OK before it enters the
 * blocking dialog.
 */
#include "support/MessageBoxResponder.h"
#include "model/FakeServices.h"

#include "lists/ui/TFormChooseMacro.h"
#include "platform/ui/VirtualTree.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ChooseMacroTest : public ::testing::Test {
protected:
  int ChooseRow(const std::string& key, int index, MacroRow& row)
  {
    form.ModelKey = key;
    QTimer::singleShot(0, &form, [&, index] {
      rows = form.VirtualStringTree1->RootNodeCount();
      platform::VirtualNode* n = form.VirtualStringTree1->GetFirst();
      // Index 2 takes two steps from the first row. If the list is shorter, n ends up null,
      // nothing is focused and the caption stays empty.
      for (int i = 0; i < index && n; ++i) n = form.VirtualStringTree1->GetNext(n);
      form.VirtualStringTree1->SetFocusedNode(n);
      caption = n ? form.VirtualStringTree1->Text(n, 0) : "";
      form.BtnOk->click();
    });
    return form.Choose(row);
  }

  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  TFormChooseMacro form;
  uint32_t rows = 0;
  std::string caption;
};

TEST_F(ChooseMacroTest, KXA7XOffersElevenMacros)
{
  MacroRow row{};
  EXPECT_EQ(ChooseRow("KXA7X", 2, row), 2);
  EXPECT_EQ(rows, 11u);
  EXPECT_STREQ(row.Macro, "[DOUT1 NAME]");
  EXPECT_EQ(row.Offset, 5);
  EXPECT_EQ(row.Length, 1);
  EXPECT_FALSE(caption.empty());
}

TEST_F(ChooseMacroTest, EmptyKeyOffersTheStationOnly)
{
  MacroRow row{};
  EXPECT_EQ(ChooseRow("", 0, row), 0);
  EXPECT_EQ(rows, 1u);
  EXPECT_STREQ(row.Macro, "[STATION]");
}

TEST_F(ChooseMacroTest, CancelLeavesTheRowAlone)
{
  // The row starts with recognisable values, so that any write to it on Cancel would show in
  // Offset.
  MacroRow row{"x", "x", "x", 9, 9};
  QTimer::singleShot(0, &form, [&] { form.BtnCancel->click(); });
  EXPECT_EQ(form.Choose(row), -1);
  EXPECT_EQ(row.Offset, 9);
}

} // namespace
