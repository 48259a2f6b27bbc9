/*
 * Checks the form builder by making real widgets on a bare QWidget and reading back their names,
 * texts, layout places and view settings. Its text source puts each text in angle brackets, so a
 * text that bypassed it would show up without them. Clicks are made in code, with no event loop
 * running.
 */
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"
#include "support/DebugNoteCounter.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Every built-in text reaches the window through the builder's text source.
const platform::FormBuilder::TextSource kMarked = [](const std::string& utf8) { return "<" + utf8 + ">"; };

// What a row or column holds, place by place: a widget's name, "~" a stretch, a gap's size.
std::vector<std::string> Places(QBoxLayout* box)
{
  std::vector<std::string> places;
  for (int i = 0; i < box->count(); ++i) {
    // The widget is tested first, because a widget's item may expand too and would then pass for a
    // stretch.
    QLayoutItem* item = box->itemAt(i);
    // A gap has its size along the box's direction only, so the larger dimension serves rows and
    // columns alike: Gap(12) in a column gives "12".
    const QSize size = item->sizeHint();
    if (item->widget()) places.push_back(item->widget()->objectName().toStdString());
    else if (item->expandingDirections()) places.push_back("~");
    else places.push_back(std::to_string(std::max(size.width(), size.height())));
  }
  // The box has no parent to delete it. Deleting a layout leaves its widgets alive, so a and b,
  // owned by the form, can go into the next box.
  delete box;
  return places;
}

TEST(FormBuilder, ButtonsAreNamedTranslatedAndNeverTheDefault)
{
  QWidget form;
  const platform::FormBuilder ui(&form, kMarked);
  QPushButton *ok = nullptr, *cancel = nullptr;
  ui.Buttons({{ok, "BtnOk", "OK"}, {cancel, "BtnCancel", "Storno"}});
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->parent(), &form);
  EXPECT_EQ(cancel->objectName(), "BtnCancel");
  EXPECT_EQ(cancel->text(), "<Storno>");
  // In a QDialog, an auto-default button can be pressed by Enter without the user choosing it.
  EXPECT_FALSE(ok->autoDefault());
  EXPECT_EQ(ui.Label("LabelA", "Jmeno")->text(), "<Jmeno>");
  EXPECT_TRUE(ui.Caption("LabelMain")->font().bold());
}

TEST(FormBuilder, RowsAndColumnsHoldWidgetsStretchesAndGaps)
{
  QWidget form;
  auto* a = new QWidget(&form);
  a->setObjectName("a");
  auto* b = new QWidget(&form);
  b->setObjectName("b");
  EXPECT_EQ(Places(platform::Row({platform::kStretch, a, b})), (std::vector<std::string>{"~", "a", "b"}));
  EXPECT_EQ(Places(platform::Column({a, platform::BoxItem::Gap(12), b, platform::kStretch})),
            (std::vector<std::string>{"a", "12", "b", "~"}));
}

TEST(FormBuilder, ListFlagsShapeTheView)
{
  QWidget form;
  const platform::FormBuilder ui(&form, kMarked);
  platform::VirtualStringTree* plain = ui.List("Plain", {{"Jméno", 110}, {"Heslo", 60}}, 0);
  EXPECT_EQ(plain->ColumnCount(), 2);
  EXPECT_EQ(plain->ColumnText(1), "<Heslo>");
  EXPECT_EQ(plain->ColumnWidth(0), 110);
  EXPECT_FALSE(plain->MultiSelect() || plain->Editable || plain->isHeaderHidden());
  EXPECT_TRUE(plain->rootIsDecorated());
  EXPECT_TRUE(plain->header()->stretchLastSection());
  platform::VirtualStringTree* all =
      ui.List("All", {{"Akce", 400}},
              platform::lfMultiSelect | platform::lfEditable | platform::lfRowSelect | platform::lfFlat | platform::lfBare);
  // The last column must still stretch when the header is hidden.
  EXPECT_TRUE(all->MultiSelect() && all->Editable && all->isHeaderHidden() && all->header()->stretchLastSection());
  EXPECT_EQ(all->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_FALSE(all->rootIsDecorated());
}

TEST(FormBuilder, AClickRunsItsActionAndAnExceptionBecomesANotice)
{
  QWidget form;
  const platform::FormBuilder ui(&form, kMarked);
  QPushButton *good = nullptr, *bad = nullptr;
  ui.Buttons({{good, "Good", "A"}, {bad, "Bad", "B"}});
  int runs = 0;
  // The name given with an action becomes the prefix of its notice: "Form.Bad" and "gone" give
  // "Form.Bad: gone". The exception has to be caught inside the click, or it would leave
  // bad->click() and fail the test.
  ui.OnClicks({{good, "Form.Good", [&] { ++runs; }}, {bad, "Form.Bad", [] { throw std::runtime_error("gone"); }}});
  kxtest::DebugNoteCounter notes;
  good->click();
  bad->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"Form.Bad: gone"});
}

} // namespace
