/*
 * Runs the SMS list with real Qt widgets behind its two adapters, VZelSMSListView for the tree
 * view and VZelSCAComboBox for the combo box. Changes are made on the list and read back from the
 * widget's model, or typed into the widget and read back from the list.
 */
#include "modem/ui/VZelSCAComboBox.h"
#include "modem/ui/VZelSMSListView.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(SmsListView, LinesFollowTheRecords)
{
  VZelSMSList list;
  QTreeView view;
  view.resize(400, 200);
  list.SetListView(new VZelSMSListView(&view));
  // The line appears as soon as the record is added, and the later text change must reach the same
  // row.
  VZelSMSRecord* r = list.AddRecord("SM", 3);
  r->SetText("Ahoj");
  QAbstractItemModel* m = view.model();
  ASSERT_EQ(1, m->rowCount());
  EXPECT_EQ("SM: 3", m->index(0, 0).data().toString());
  EXPECT_EQ(QString::fromUtf8("Zjišťuji..."), m->index(0, 1).data().toString());
  EXPECT_EQ("Ahoj", m->index(0, 2).data().toString());
  EXPECT_EQ("Stav", m->headerData(1, Qt::Horizontal).toString());

  list.SetShowSMSStateAsText(false);
  EXPECT_TRUE(view.isColumnHidden(1));
  list.RemoveRecords("SM", 3);
  EXPECT_EQ(0, m->rowCount());
}

// Widgets may be destroyed before the list. The inner block ends their life early; the list must
// then drop both pointers and go on working without a display.
TEST(SmsListView, ListOutlivesItsViewAndCombo)
{
  VZelSMSList list;
  {
    QTreeView view;
    QComboBox combo;
    list.SetListView(new VZelSMSListView(&view));
    list.SetSCACombo(new VZelSCAComboBox(&combo));
  }
  EXPECT_EQ(nullptr, list.ListView());
  EXPECT_EQ(nullptr, list.SCACombo());
  list.AddRecord("SM", 1)->SetText("still fine");
  EXPECT_EQ("", list.GetSelectedSCA());
}

TEST(SmsListView, ComboOffersTheCentresOfTheFile)
{
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("zel_smsc.ini").toStdString();
  std::ofstream(file) << "+420603052000 T-Mobile\n+420602909909 O2\n";
  VZelSMSList list;
  QComboBox combo;
  list.SetSCAFile(file);
  list.SetSCACombo(new VZelSCAComboBox(&combo));
  ASSERT_EQ(2, combo.count());
  EXPECT_TRUE(combo.isEditable());
  list.SetSCA("+420602909909");
  EXPECT_EQ(1, combo.currentIndex());
  EXPECT_EQ("+420602909909", list.GetSelectedSCA());
  // Typed text takes the place of the selected centre and loses its spaces.
  combo.setEditText("+421 900 000 000");
  EXPECT_EQ("+421900000000", list.GetSelectedSCA());
}

} // namespace
