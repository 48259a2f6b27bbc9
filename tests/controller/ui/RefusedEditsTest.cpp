#include "controller/ui/RefusedEdits.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

// A refused edit is named by its page and label; one in a window of its own (an analog input's
// dialog) by the window's title first, since the page it opens from does not hold it.
TEST(RefusedEdits, ALineNamesThePageTheLabelAndAWindowOfItsOwn)
{
  QWidget window;
  window.setWindowTitle(QStringLiteral("AIn1 - Tank"));
  auto* tabs = new QTabWidget(&window);
  auto* page = new QWidget;
  tabs->addTab(page, QStringLiteral("Events"));
  auto* label = new QLabel(QStringLiteral("Level:"), page);
  auto* edit = new QLineEdit(QStringLiteral("999"), page);
  label->setBuddy(edit);
  EXPECT_EQ(RefusedEditLine(edit, "%1: '%2'"), "Events, Level: '999'");
  window.setProperty("namesRefusedEditsByTitle", true);
  EXPECT_EQ(RefusedEditLine(edit, "%1: '%2'"), "AIn1 - Tank, Events, Level: '999'");
}
