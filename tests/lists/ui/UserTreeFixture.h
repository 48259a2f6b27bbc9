/*
 * Builds a page with the widgets a user tree needs and a user table for them to show, so that
 * tests can work the binding between the two. A test fills the table with AddUser, makes that
 * state accepted with AcceptAll and connects everything with Bind. After that it uses Select and
 * StartEdit to reach a cell and EditColour to read the editor's verdict.
 */
#pragma once
#include "model/FakeServices.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"

#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/VKX6mgul2VT.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace kxtest {

// A device page with the user tree, its buttons and editors, the rights tree and its boxes, bound
// to a table of variant 4 (rights and call pulse).
class UserTreeFixture : public ::testing::Test {
protected:
  // The table lives in root, which is declared before the reference and therefore already
  // constructed here.
  UserTreeFixture() : table(root.Add(std::make_unique<VMostGlobalUserList>(4, nullptr)))
  {
    svc.controller.root = &root;
    auto* layout = new QVBoxLayout(&page);
    users = new platform::VirtualStringTree(&page);
    users->setObjectName("VSTAllUsers");
    users->SetMultiSelect(true);
    users->Editable = true;
    // Cells are addressed by column position, so this order has to agree with the uc constants the
    // tests pass.
    for (const char* c : {"Phone number", "Name", "Code", "Message prefix", "Pulse On Call"}) users->AddColumn(c, 110);
    layout->addWidget(users);
    auto* buttons = new QHBoxLayout;
    // Loops over the addresses of the members, so the new buttons land in the fixture's own
    // pointers.
    for (QPushButton** b : {&add, &del, &edit, &up, &down}) {
      *b = new QPushButton(&page);
      buttons->addWidget(*b);
    }
    add->setText("Add");
    del->setText("Remove");
    edit->setText("Edit");
    up->setText("Up");
    down->setText("Down");
    layout->addLayout(buttons);
    rights = new platform::VirtualStringTree(&page);
    rights->setObjectName("VSTUserRights");
    rights->AddColumn("", 160);
    rights->AddColumn("R", 40);
    rights->AddColumn("C", 40);
    layout->addWidget(rights);
    readBox = new QCheckBox("Read", &page);
    changeBox = new QCheckBox("Change", &page);
    layout->addWidget(readBox);
    layout->addWidget(changeBox);
    editor = new TVSTEditor(&page);
    textEdit = new TMFEdit(&page);
    // Both editors stay hidden until a cell is edited; TVSTEditor is given one for text and one
    // for choices.
    textEdit->hide();
    combo = new TMFComboEdit(&page);
    combo->hide();
    combo->addItems({"-", "DOut 1", "DOut 2"});
    editor->SetEditor(textEdit);
    editor->SetComboEditor(combo);
    page.resize(620, 520);
  }

  void Bind()
  {
    auto b = std::make_unique<VKX6mgul2VT>(nullptr, table);
    // Kept before ownership passes to the table; valid until the binding is removed.
    binding = b.get();
    table.AddBinding(std::move(b));
    binding->AttachUserTree(users, add, del, edit, up, down, editor);
    binding->AttachRightsTree(rights, readBox, changeBox);
    page.show();
    // Key events and focus need a shown, active window, and the event run lets both take effect
    // before a test types.
    page.activateWindow();
    QApplication::processEvents();
  }

  // Fills the current values only; without AcceptAll afterwards, Escape would have no such values
  // to return to. Returns the new user's row.
  int AddUser(const std::string& name, const std::string& code, const std::string& phone = {})
  {
    table.Users().push_back({});
    const int i = int(table.Users().size()) - 1;
    table.InitRights(i);
    table.Users().back().Name = name;
    table.Users().back().Code = code;
    table.Users().back().Phone = phone;
    return i;
  }
  void AcceptAll()
  {
    table.ChildChanged(nullptr, false);
    root.RequestAccept();
  }
  platform::VirtualNode* Row(int i) { return users->Child(nullptr, uint32_t(i)); }
  // Needs at least one row, since the first one listed also gets the focus.
  void Select(std::initializer_list<int> rows)
  {
    users->ClearSelection();
    for (int r : rows) users->SetSelected(Row(r), true);
    users->SetFocusedNode(Row(*rows.begin()));
  }
  void StartEdit(int row, int column)
  {
    Select({row});
    users->SetFocusedColumn(column);
    // A failure here ends this helper only, not the test that called it.
    ASSERT_TRUE(users->EditNode(Row(row), column));
    QApplication::processEvents();
  }
  QColor EditColour() const { return textEdit->palette().color(QPalette::Text); }
  void KeepForReview(const char* name)
  {
    // Writes a picture only when the variable names a folder; ordinary runs leave no files.
    if (const char* dir = std::getenv("KX_SCREENSHOT_DIR")) page.grab().toImage().save(QString::fromUtf8(dir) + "/" + name);
  }

  TempSettings settings;
  FakeServices svc;
  MessageBoxResponder boxes;
  VSettingTop root;
  VMostGlobalUserList& table;
  QWidget page;
  platform::VirtualStringTree* users = nullptr;
  platform::VirtualStringTree* rights = nullptr;
  QPushButton *add = nullptr, *del = nullptr, *edit = nullptr, *up = nullptr, *down = nullptr;
  QCheckBox *readBox = nullptr, *changeBox = nullptr;
  TVSTEditor* editor = nullptr;
  TMFEdit* textEdit = nullptr;
  TMFComboEdit* combo = nullptr;
  VKX6mgul2VT* binding = nullptr;
};

// Expected text colours: red for refused or colliding input, blue when the stored form differs
// from the typed one.
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

} // namespace kxtest
