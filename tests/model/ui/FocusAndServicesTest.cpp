/*
 * Checks how the keyboard focus moves between bound edits, how a pending edit is committed on
 * demand and how a combo box is filled from a list file. The focus tests show the window and
 * accept the bytes first, then focus one edit and send it keys. The list test needs no settings
 * tree: it adds the files one after the other and loads again each time.
 */
#include "BindingTestSupport.h"

#include "model/VSettingByte.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "support/TempSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kxtest;

namespace {

class FocusTest : public BindingTest {
protected:
  // A column of bound edits at left 10 on `parent`, 30 pixels apart.
  std::vector<QLineEdit*> Column(QWidget* parent, int count)
  {
    std::vector<QLineEdit*> edits;
    for (int i = 0; i < count; ++i) {
      auto& byte = root.Add(std::make_unique<VSettingByte>());
      auto* edit = new QLineEdit(parent);
      edit->setGeometry(10, 10 + 30 * i, 100, 22);
      byte.MakeDependant<VSettingByte2Interval>(edit, "", 0, 0, 255);
      edits.push_back(edit);
    }
    return edits;
  }
};

} // namespace

TEST_F(FocusTest, PageDownMovesThroughBoundEdits)
{
  std::vector<QLineEdit*> edits = Column(&window, 3);
  auto* elsewhere = new QLineEdit(&window);  // another column
  // Its top of 25 lies between the first two edits, so a search by height alone would stop here.
  elsewhere->setGeometry(200, 25, 100, 22);
  edits[1]->setEnabled(false);
  Show();
  root.RequestAccept();
  edits[0]->setFocus();
  QApplication::processEvents();

  QTest::keyClick(edits[0], Qt::Key_PageDown);
  EXPECT_TRUE(edits[2]->hasFocus());  // the disabled edit is skipped
  QTest::keyClick(edits[2], Qt::Key_Down);
  EXPECT_TRUE(edits[2]->hasFocus());  // the last one keeps the focus
  QTest::keyClick(edits[2], Qt::Key_Up);
  EXPECT_TRUE(edits[0]->hasFocus());
}

TEST_F(FocusTest, PageScrollBarMovesFirst)
{
  auto* tabs = new QTabWidget(&window);
  tabs->resize(380, 280);
  auto* page = new QWidget;
  tabs->addTab(page, "Page");
  auto* bar = new QScrollBar(Qt::Vertical, page);
  bar->setPageStep(10);
  bar->setRange(0, 91);  // a page of 10 in a range of 0 to 100
  std::vector<QLineEdit*> edits = Column(page, 2);
  Show();
  root.RequestAccept();
  edits[0]->setFocus();
  QApplication::processEvents();

  // While the bar can still move, the key scrolls by one page step, 0 to 10, and the focus stays.
  // At the maximum of 91 there is nothing left to scroll, so the next key moves the focus.
  QTest::keyClick(edits[0], Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), 10);
  EXPECT_TRUE(edits[0]->hasFocus());
  bar->setValue(91);
  QTest::keyClick(edits[0], Qt::Key_Down);
  EXPECT_EQ(bar->value(), 91);
  EXPECT_TRUE(edits[1]->hasFocus());
}

TEST_F(FocusTest, ToolButtonCommitsThePendingEdit)
{
  auto& byte = root.Add(std::make_unique<VSettingByte>());
  auto* edit = new QLineEdit(&window);
  byte.MakeDependant<VSettingByte2Interval>(edit, " s", 0, 0, 255);
  auto* tool = new QToolButton(&window);
  // A button that takes no focus does not make the edit lose it, so nothing commits the text on
  // leaving and CommitFocusedEdit has to.
  tool->setFocusPolicy(Qt::NoFocus);
  Show();
  root.RequestAccept();
  edit->setFocus();
  QApplication::processEvents();
  edit->setText("42");
  EXPECT_FALSE(byte.IsAccepted());
  CommitFocusedEdit(tool);
  EXPECT_TRUE(byte.IsAccepted());
  EXPECT_EQ(edit->text(), "42 s");
}

TEST(SmsCentreList, LoadedFromTheUsersConfigurationFolder)
{
  TempSettings settings;
  QComboBox combo;
  combo.addItem("kept");
  EXPECT_FALSE(LoadSmscList(&combo));  // no file: the items stay
  EXPECT_EQ(combo.count(), 1);

  QDir().mkpath(settings.MachineFolder());
  QFile machine(settings.MachineFolder() + "/zel_smsc.ini");
  ASSERT_TRUE(machine.open(QIODevice::WriteOnly));
  machine.write("+420 603 052 000 \"Machine\"\r\n");
  machine.close();
  EXPECT_TRUE(LoadSmscList(&combo));
  // One item and not two: a loaded list replaces the items that were there.
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0), "+420 603 052 000 \"Machine\"");

  QDir().mkpath(settings.UserFolder());
  QFile user(settings.UserFolder() + "/zel_smsc.ini");
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write("+420 602 909 909 \"A\"\r\n+420 603 052 000 \"B\"\r\n");
  user.close();
  // The machine's file is still there, and two items instead of three show that the lists are not
  // merged.
  EXPECT_TRUE(LoadSmscList(&combo));
  EXPECT_EQ(combo.count(), 2);  // the user's list comes first
}
