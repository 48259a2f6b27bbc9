#include "model/ui/RefusedEdits.h"

#include <QGroupBox>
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
  // A group captioned as its page is named once.
  auto* messages = new QWidget;
  tabs->addTab(messages, QStringLiteral("Messages"));
  auto* group = new QGroupBox(QStringLiteral("Messages"), messages);
  auto* text = new QLineEdit(QStringLiteral("x"), group);
  auto* textLabel = new QLabel(QStringLiteral("Text:"), group);
  textLabel->setBuddy(text);
  EXPECT_EQ(RefusedEditLine(text, "%1: '%2'"), "AIn1 - Tank, Messages, Text: 'x'");
}

// In a table of rows under column headings, a field is named by its row's label and its column's
// heading, and quoted as typed: the delay's three boxes as one time, not the hours box's "0". A form
// of labelled fields one under another takes no label of the row above for a heading.
TEST(RefusedEdits, AFieldInATableIsNamedByItsRowAndColumnAndQuotedAsTyped)
{
  QWidget window;
  auto* tabs = new QTabWidget(&window);
  auto* page = new QWidget;
  tabs->addTab(page, QStringLiteral("General"));
  auto* group = new QGroupBox(QStringLiteral("Power"), page);
  group->setGeometry(4, 4, 600, 120);
  const auto label = [&](const char* text, QRect at) {
    auto* l = new QLabel(QString::fromUtf8(text), group);
    l->setGeometry(at);
    return l;
  };
  const auto edit = [&](QRect at) {
    auto* e = new QLineEdit(group);
    e->setGeometry(at);
    return e;
  };
  label("Name", {46, 22, 90, 32});
  label("Delay L-\u2060>H", {348, 22, 114, 32});
  label("PWB", {8, 60, 36, 18});
  edit({46, 58, 90, 20});
  QLineEdit* hours = edit({344, 58, 20, 20});
  label("BAT", {8, 84, 36, 18});
  QLineEdit* battery = edit({46, 82, 90, 20});
  EXPECT_EQ(RefusedEditLine(hours, "0:99:0", "%1: '%2'"), "General, Power, PWB, Delay L->H: '0:99:0'");
  EXPECT_EQ(RefusedEditLine(battery, "x", "%1: '%2'"), "General, Power, BAT, Name: 'x'");

  QWidget form;
  auto* nameLabel = new QLabel(QStringLiteral("Station name:"), &form);
  nameLabel->setGeometry(8, 22, 120, 18);
  auto* name = new QLineEdit(&form);
  name->setGeometry(130, 20, 160, 20);
  auto* pinLabel = new QLabel(QStringLiteral("PIN:"), &form);
  pinLabel->setGeometry(8, 72, 120, 18);
  auto* pin = new QLineEdit(QStringLiteral("12a"), &form);
  pin->setGeometry(130, 70, 80, 20);
  EXPECT_EQ(RefusedEditLine(pin, "%1: '%2'"), "PIN: '12a'");
}
