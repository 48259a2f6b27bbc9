/*
 * Drives the user picker window with mouse clicks and key presses, then checks what the user
 * table, the opening button and the change mark hold afterwards. The fixture builds a table of
 * four users with two subsets, and gives both subsets a button and a controller owned by the
 * table. One shared window serves whichever controller was opened last, so a test clicks a button
 * before it touches Window(). While the window is open, choices go straight into a subset's
 * Members; OK carries them into AcceptedMembers, while Cancel and Escape put back what was there
 * at opening.
 */
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "model/FakeServices.h"
#include "model/ModelServices.h"

#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/TFormKX6UserList.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

using ::testing::ElementsAre;

namespace {

// Stands in for the SMS window class, a descendant with a class name of its own.
class SmsPickerWindow : public TFormKX6UserList {
public:
  // Answers to its own name and not to the base's. By C++ type this window is also a
  // TFormKX6UserList, so only the name tells it from the plain picker.
  bool IsFormClass(const std::string& name) const override { return name == "TFormKX6actSMS"; }
};

class UserPickerTest : public ::testing::Test {
protected:
  UserPickerTest()
  {
    svc.controller.root = &root;
    // root owns the table and both subsets; these raw pointers stay valid for as long as root
    // lives. The table is added first because the subsets are built on it.
    table = &root.Add(std::make_unique<VMostGlobalUserList>(4, nullptr));
    status = &root.Add(std::make_unique<VKX6UserList>(nullptr, *table, "HintUsersNotify", "Zasílat kopie STATUS"));
    config = &root.Add(std::make_unique<VKX6UserList>(nullptr, *table, "HintUsersCanConfigure", "Smí konfigurovat"));
    for (const char* n : {"Ann", "Bob", "Cid"}) AddUser(n);
    AddUser(""); // user 3: no name, no phone
    // Makes the users typed in above the accepted state, the one the tests compare with after a
    // cancel.
    table->ChildChanged(nullptr, false);
    root.RequestAccept();
    statusButton = new QToolButton(&page);
    smsButton = new QToolButton(&page);
    statusPicker = MakeController(PlainPickerFormClass(), status, statusButton);
    // This controller asks for a window class of its own, by name and factory, which is what
    // forces a rebuild when the two buttons are used in turn.
    smsPicker = MakeController({"TFormKX6actSMS", [] { return new SmsPickerWindow; }}, config, smsButton);
    page.show();
  }
  // The shared window belongs to no member of the fixture. It is freed in the destructor's body,
  // which runs before page, root and the services are destroyed.
  ~UserPickerTest() override { FreeSharedPickerWindow(); }
  // InitRights takes the index of an existing row, so the user is pushed first: with three users
  // present the new one is row 3.
  void AddUser(const std::string& name)
  {
    table->Users().push_back({});
    table->InitRights(int(table->Users().size()) - 1);
    table->Users().back().Name = name;
  }
  VKX6UserList2Form* MakeController(TPickerFormClass cls, VKX6UserList* subset, QToolButton* button)
  {
    auto c = std::make_unique<VKX6UserList2Form>(std::move(cls), subset, *table, subset->SubsetIndex(), nullptr,
                                                 button, "GLYPH_USERS_P", "GLYPH_USERS_N");
    // Taken before the move, since the table owns the controller from then on. The pointer dangles
    // once RemoveBinding's result is reset.
    VKX6UserList2Form* raw = c.get();
    table->AddBinding(std::move(c));
    return raw;
  }
  std::vector<int32_t>& Members(VKX6UserList* s) { return table->Subsets()[size_t(s->SubsetIndex())].Members; }
  TFormKX6UserList* Window() { return SharedPickerWindow(); }
  // Add, the new user's first cell taken as offered (which accepts the user), the next cell left.
  void AddUserInWindow()
  {
    QTest::mouseClick(Window()->BtnAdd, Qt::LeftButton);
    // Four users from the constructor and the new one. A failed ASSERT leaves this helper only;
    // the calling test runs on.
    ASSERT_EQ(table->Users().size(), 5u);
    QTest::keyClick(Window()->MFEdit1, Qt::Key_Return);
    // Escape ends the edit of the second cell alone. The row stays because Return has already
    // accepted the user; one not yet accepted would be dropped.
    QTest::keyClick(Window()->MFEdit1, Qt::Key_Escape);
    ASSERT_EQ(table->Users().size(), 5u);
    ASSERT_TRUE(table->Users()[4].EverAccepted);
  }
  // Rows of the available list are indexes into the table, so row 3 is the nameless user. The old
  // selection is cleared first, otherwise a second call would add the earlier rows again. The list
  // must not be empty, as its first entry takes the focus.
  void Choose(std::initializer_list<int> rows)
  {
    platform::VirtualStringTree* all = Window()->VSTAvailable;
    all->ClearSelection();
    for (int r : rows) all->SetSelected(all->Child(nullptr, uint32_t(r)), true);
    all->SetFocusedNode(all->Child(nullptr, uint32_t(*rows.begin())));
    QTest::mouseClick(Window()->BtnSelect, Qt::LeftButton);
  }

  // Destruction runs upwards from the end: page with its buttons goes first, then root with the
  // table and the controllers, then the services and settings they were built on.
  kxtest::TempSettings settings;
  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  VSettingTop root;
  VMostGlobalUserList* table = nullptr;
  VKX6UserList *status = nullptr, *config = nullptr;
  QWidget page;
  QToolButton *statusButton = nullptr, *smsButton = nullptr;
  VKX6UserList2Form *statusPicker = nullptr, *smsPicker = nullptr;
};

TEST_F(UserPickerTest, AnotherWindowClassRebuildsTheSharedWindow)
{
  QTest::mouseClick(statusButton, Qt::LeftButton);
  // A QPointer turns null when the window is deleted, which the test needs further down; a plain
  // pointer could not show it.
  QPointer<TFormKX6UserList> first = Window();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(statusPicker->IsOpen());
  EXPECT_TRUE(statusButton->isChecked());
  EXPECT_EQ(statusButton->property("glyph").toString(), "GLYPH_USERS_P");
  EXPECT_EQ(first->LabelMain->text().toStdString(), "Zasílat kopie STATUS");
  EXPECT_EQ(first->VSTAvailable->RootNodeCount(), 4u);

  QTest::mouseClick(smsButton, Qt::LeftButton);
  EXPECT_FALSE(statusPicker->IsOpen());
  EXPECT_TRUE(smsPicker->IsOpen());
  // Closed, the button looks as before it opened: its caption, no glyph.
  EXPECT_FALSE(statusButton->property("glyph").isValid());
  EXPECT_TRUE(statusButton->icon().isNull());
  EXPECT_FALSE(statusButton->isChecked());
  ASSERT_NE(Window(), first.data());
  EXPECT_TRUE(dynamic_cast<SmsPickerWindow*>(Window()));
  // Deferred deletions are not carried out by ordinary event processing at this loop level, so
  // they are asked for by type.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first); // freed once control went back to the loop

  QTest::mouseClick(statusButton, Qt::LeftButton);
  EXPECT_FALSE(dynamic_cast<SmsPickerWindow*>(Window()));
  EXPECT_TRUE(Window()->IsFormClass("TFormKX6UserList"));
  EXPECT_FALSE(smsPicker->IsOpen());
}

// A subset is a list, not a set: choosing row 1 and then rows 1 and 3 gives 1, 1, 3.
TEST_F(UserPickerTest, ChoosingAUserTwiceAddsItTwice)
{
  QTest::mouseClick(statusButton, Qt::LeftButton);
  Choose({1});
  Choose({1, 3});
  EXPECT_THAT(Members(status), ElementsAre(1, 1, 3));
  platform::VirtualStringTree* chosen = Window()->VSTSelected;
  ASSERT_EQ(chosen->RootNodeCount(), 3u);
  EXPECT_EQ(chosen->Text(chosen->Child(nullptr, 0), 0), "Bob");
  // With neither name nor phone the user is shown by its table index, 3.
  EXPECT_EQ(chosen->Text(chosen->Child(nullptr, 2), 0), "[U3]");
  std::string hint;
  // Written into the table without any notice to the window: the hint is put together when asked
  // for, and the empty phone still keeps its line.
  table->Users()[1].Code = "42";
  chosen->OnGetHint(chosen->Child(nullptr, 0), 0, hint);
  EXPECT_EQ(hint, modelsvc::UiDefaultLossy("Tel. číslo: \r\nJméno: Bob\r\nKód: 42"));
  // Unselecting works by row and not by user, so one of Bob's two entries remains.
  chosen->SetSelected(chosen->Child(nullptr, 0), true);
  QTest::mouseClick(Window()->BtnUnselect, Qt::LeftButton);
  EXPECT_THAT(Members(status), ElementsAre(1, 3));
  if (const char* dir = std::getenv("KX_SCREENSHOT_DIR"))
    Window()->grab().toImage().save(QString::fromUtf8(dir) + "/user-picker.png");
  QTest::mouseClick(Window()->BtnOK, Qt::LeftButton);
  EXPECT_FALSE(statusPicker->IsOpen());
  EXPECT_THAT(table->Subsets()[size_t(status->SubsetIndex())].AcceptedMembers, ElementsAre(1, 3));
}

// An edit accepted in the window's user tree is no OK: Escape takes it back with the choice.
TEST_F(UserPickerTest, EscapeRestoresTheMembersAndTheUsersEditedInTheWindow)
{
  QTest::mouseClick(statusButton, Qt::LeftButton);
  Choose({0});
  QTest::keyClick(Window(), Qt::Key_Escape);
  EXPECT_FALSE(statusPicker->IsOpen());
  EXPECT_TRUE(Members(status).empty());
  EXPECT_FALSE(statusButton->isChecked());

  QTest::mouseClick(statusButton, Qt::LeftButton);
  Choose({2});
  platform::VirtualStringTree* all = Window()->VSTAvailable;
  all->SetFocusedColumn(0);
  ASSERT_TRUE(all->EditNode(all->Child(nullptr, 2), 0));
  Window()->MFEdit1->clear();
  QTest::keyClicks(Window()->MFEdit1, "+420603");
  QTest::keyClick(Window()->MFEdit1, Qt::Key_Return);
  QTest::keyClick(Window()->MFEdit1, Qt::Key_Escape); // ends the next column's edit
  // Return has changed the accepted phone itself, so falling back to accepted values would not
  // undo this edit. Escape has to bring back the phone from before the window opened.
  ASSERT_EQ(table->Users()[2].AcceptedPhone, "+420603");
  QTest::keyClick(Window(), Qt::Key_Escape);
  EXPECT_TRUE(Members(status).empty());
  EXPECT_EQ(table->Users()[2].AcceptedPhone, "");
  EXPECT_EQ(table->Users()[2].Phone, "");
}

// What a Cancel must leave: the users, every list, the change mark and the button's look.
struct PickerHeld {
  std::vector<std::string> names;
  std::vector<int32_t> status, accepted;
  bool saved;
  QString glyph;
  bool icon;
  // Compares every field, so a field added to the struct joins the check by itself.
  bool operator==(const PickerHeld&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PickerHeld; without it a failure prints raw bytes.
void PrintTo(const PickerHeld& h, std::ostream* out)
{
  *out << h.names.size() << " users, " << h.status.size() << " chosen, " << (h.saved ? "saved" : "changed") << ", glyph \""
       << h.glyph.toStdString() << "\"" << (h.icon ? " with icon" : "");
}

struct PickerCancelCase {
  const char* name;
  bool escape;
  bool savedBefore;
};

class UserPickerCancel : public UserPickerTest, public ::testing::WithParamInterface<PickerCancelCase> {
protected:
  // Users are read from their accepted values, for example "Ann/" for a name without a phone. A
  // closed button has no glyph property, which reads as an empty string.
  PickerHeld Now()
  {
    PickerHeld h{{}, Members(status), table->Subsets()[size_t(status->SubsetIndex())].AcceptedMembers,
                 svc.window.IsSaved(), statusButton->property("glyph").toString(), !statusButton->icon().isNull()};
    for (const TMostGlobalUser& u : table->Users()) h.names.push_back(u.AcceptedName + "/" + u.AcceptedPhone);
    return h;
  }
};

// A user added in the window (its name typed and taken), chosen and cancelled is gone; the change
// mark is as it was, saved or not.
TEST_P(UserPickerCancel, PutsBackTheUsersTheChoiceAndTheMark)
{
  svc.window.SetSaved(GetParam().savedBefore);
  const PickerHeld before = Now();
  QTest::mouseClick(statusButton, Qt::LeftButton);
  AddUserInWindow();
  Choose({4});
  // Shows that something did change while the window was open; otherwise the final comparison
  // would prove nothing.
  ASSERT_NE(Now(), before);
  if (GetParam().escape) QTest::keyClick(Window(), Qt::Key_Escape);
  else QTest::mouseClick(Window()->BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(statusPicker->IsOpen());
  EXPECT_EQ(Now(), before);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, UserPickerCancel,
                         ::testing::Values(PickerCancelCase{"CancelSaved", false, true},
                                           PickerCancelCase{"EscapeSaved", true, true},
                                           PickerCancelCase{"CancelChanged", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// OK keeps the user and the choice, and the configuration stays changed until it is saved.
TEST_F(UserPickerTest, OkKeepsTheAddedUserAndTheChangeMark)
{
  // Starting from saved means the changed mark at the end must come from the picker.
  svc.window.SetSaved(true);
  QTest::mouseClick(statusButton, Qt::LeftButton);
  AddUserInWindow();
  Choose({4});
  QTest::mouseClick(Window()->BtnOK, Qt::LeftButton);
  EXPECT_FALSE(statusPicker->IsOpen());
  EXPECT_EQ(table->Users().size(), 5u);
  EXPECT_THAT(table->Subsets()[size_t(status->SubsetIndex())].AcceptedMembers, ElementsAre(4));
  EXPECT_FALSE(svc.window.IsSaved());
}

TEST_F(UserPickerTest, TearingDownTheTableWhileThePickerIsOpenThenClosingIsClean)
{
  QTest::mouseClick(statusButton, Qt::LeftButton);
  QPointer<TFormKX6UserList> w = Window();
  Choose({0});
  // The device module goes: its subsets and then the table with the controllers it owns.
  for (VSetting* b : {static_cast<VSetting*>(statusPicker), static_cast<VSetting*>(smsPicker)})
    table->RemoveBinding(b).reset();
  // RemoveBinding hands over ownership and reset destroys the controller there and then. The
  // window outlives it, so it must have dropped both the controller and the rows that came from
  // its table.
  EXPECT_EQ(w->Controller(), nullptr);
  EXPECT_EQ(w->VSTAvailable->RootNodeCount(), 0u);
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  QTest::mouseClick(statusButton, Qt::LeftButton); // no controller any more
  EXPECT_FALSE(w->isVisible());
}

} // namespace
