// Cancel in each dialog of the action lists leaves the configuration and its change mark as they
// were before the dialog opened: the buttons and Escape alike.
#include "ActionListWindowFixture.h"

#include "lists/ui/TActionMemo.h"
#include "lists/ui/TFormKX6act.h"
#include "widgets/ui/MFEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace kxtest {
namespace {

// What a Cancel must leave as it was: the list's actions (kind and text), its flags, each action's
// users and the change mark.
struct Held {
  std::vector<std::string> actions;
  uint8_t flags;
  std::vector<std::vector<int32_t>> users;
  bool saved;
  // Counts the whole shared table, so a user added from inside an editor shows up even when no
  // action refers to it.
  size_t tableUsers;
  bool operator==(const Held&) const = default;
};

// GoogleTest calls this to print a Held when a comparison fails. It prints how many users each
// action has, not which, so two states that differ only in who is chosen print alike.
void PrintTo(const Held& h, std::ostream* out)
{
  *out << "{";
  for (const std::string& a : h.actions) *out << "\"" << a << "\" ";
  *out << "flags " << int(h.flags) << ", users";
  for (const auto& u : h.users) *out << " " << u.size();
  *out << (h.saved ? ", saved, " : ", changed, ") << h.tableUsers << " in the table}";
}

class Cancel;

struct CancelCase {
  const char* name;
  // Opens the dialog and edits in it; gives the window the Cancel goes to.
  QWidget* (*edit)(Cancel& f);
  bool escape;
};

class Cancel : public ActionListWindowFixture, public ::testing::WithParamInterface<CancelCase> {
public:
  using ActionListWindowFixture::AnswerKind;
  using ActionListWindowFixture::buttonA;
  using ActionListWindowFixture::Row;
  using ActionListWindowFixture::Select;
  using ActionListWindowFixture::Tree;
  using ActionListWindowFixture::Window;
  // Reads the live model, not the widgets, so two snapshots can be compared whichever dialogs are
  // open.
  Held Now() const
  {
    Held h{{}, listA->Flags, {}, svc.window.IsSaved(), table->Users().size()};
    for (VAction* a : listA->Actions()) {
      // Empty slots are skipped, so an index into Held's vectors counts the actions present and
      // need not be the slot number.
      if (!a) continue;
      auto* u = static_cast<VActionWithUsers*>(a);
      // Anything that is not a VActionSMS is labelled "tones", so a change of kind shows even when
      // the text stays the same.
      h.actions.push_back(std::string(dynamic_cast<VActionSMS*>(a) ? "SMS " : "tones ") + u->Text());
      h.users.push_back(table->Subsets()[size_t(u->SubsetIndex())].Members);
    }
    return h;
  }
  // The cast is unchecked: the picker window must exist and be an action editor, so callers test
  // SharedPickerWindow() for null first.
  TFormKX6actBase& Editor() { return *static_cast<TFormKX6actBase*>(SharedPickerWindow()); }
  // Picks the first user and types into the editor's memo.
  void EditInEditor()
  {
    TFormKX6actBase& e = Editor();
    e.VSTAvailable->SetSelected(e.VSTAvailable->Child(nullptr, 0), true);
    e.BtnSelect->click();
    QTest::keyClicks(e.Memo(), "123");
    // Lets events still queued by the click and the typing run before the caller compares states
    // or cancels.
    QApplication::processEvents();
  }
};

// Opens the list window, then an editor for new actions of the given kind. The kind's answer is
// set up before the click on BtnAdd. Null means that no editor came up, which the test reports as
// a failure.
QWidget* NewActionsEditor(Cancel& f, int kind)
{
  QTest::mouseClick(f.buttonA, Qt::LeftButton);
  f.AnswerKind(kind);
  QTest::mouseClick(f.Window().BtnAdd, Qt::LeftButton);
  if (!SharedPickerWindow() || !SharedPickerWindow()->isVisible()) return nullptr;
  f.EditInEditor();
  return SharedPickerWindow();
}

// In each row the last field picks the way out: true sends Escape to the returned window, false
// clicks its Cancel button.
const CancelCase kCases[] = {
    {"NewSmsActionsEditor", [](Cancel& f) { return NewActionsEditor(f, 0); }, false},
    {"NewToneActionsEditorByEscape", [](Cancel& f) { return NewActionsEditor(f, 1); }, true},
    {"AnActionsEditor",
     [](Cancel& f) -> QWidget* {
       QTest::mouseClick(f.buttonA, Qt::LeftButton);
       f.Select({0});
       // The row is focused as well as selected before Details is clicked, so both notions of the
       // current row name the same action.
       f.Tree().SetFocusedNode(f.Row(0));
       QTest::mouseClick(f.Window().BBtnDetails, Qt::LeftButton);
       if (!SharedPickerWindow() || !SharedPickerWindow()->isVisible()) return nullptr;
       f.EditInEditor();
       return SharedPickerWindow();
     },
     false},
    {"TheActionList",
     [](Cancel& f) -> QWidget* {
       QTest::mouseClick(f.buttonA, Qt::LeftButton);
       f.Window().CheckEnabled->click();
       f.Select({0});
       QTest::mouseClick(f.Window().BtnRem, Qt::LeftButton);
       // Returning the list window rather than an editor makes the test cancel the whole list.
       return &f.Window();
     },
     false},
    {"TheActionListByEscape",
     [](Cancel& f) -> QWidget* {
       QTest::mouseClick(f.buttonA, Qt::LeftButton);
       f.Window().CheckEnabled->click();
       return &f.Window();
     },
     true},
    {"TheActionListAfterAUserAddedAndTakenInAnActionsEditor",
     [](Cancel& f) -> QWidget* {
       QTest::mouseClick(f.buttonA, Qt::LeftButton);
       f.Select({0});
       f.Tree().SetFocusedNode(f.Row(0));
       QTest::mouseClick(f.Window().BBtnDetails, Qt::LeftButton);
       TFormKX6UserList* editor = SharedPickerWindow();
       if (!editor || !editor->isVisible()) return nullptr;
       QTest::mouseClick(editor->BtnAdd, Qt::LeftButton);
       QTest::keyClick(editor->MFEdit1, Qt::Key_Return);
       QTest::keyClick(editor->MFEdit1, Qt::Key_Escape);
       f.EditInEditor();
       // The editor is accepted here, so the list window's Cancel alone must take back both the
       // user added to the table and the edited action.
       QTest::mouseClick(editor->BtnOK, Qt::LeftButton);
       QApplication::processEvents();
       return &f.Window();
     },
     false},
    {"TheActionListAfterANewActionsEditor",
     [](Cancel& f) -> QWidget* {
       QWidget* editor = NewActionsEditor(f, 0);
       if (!editor) return nullptr;
       // The editor is cancelled inside the step, which should leave nothing changed; the click on
       // CheckEnabled afterwards supplies the difference the test demands before it cancels the
       // list.
       static_cast<TFormKX6UserList*>(editor)->BtnCancel->click();
       QApplication::processEvents();
       f.Window().CheckEnabled->click();
       return &f.Window();
     },
     false},
};

TEST_P(Cancel, LeavesTheConfigurationAndItsMarkAsTheyWere)
{
  Add<VActionSMS>(*listA, "kept");
  root.RequestAccept();
  // Starting from "saved" lets a change mark left behind by an edit show up as a difference.
  svc.window.SetSaved(true);
  const Held before = Now();
  QWidget* window = GetParam().edit(*this);
  ASSERT_NE(window, nullptr) << "the dialog did not open";
  // Guards against an empty pass: had the edit changed nothing, the comparisons after Cancel would
  // hold without proving anything.
  EXPECT_NE(Now(), before) << "the dialog changed nothing to take back";
  // The list window and the editors name their own Cancel buttons. Whatever is not a
  // TFormActionList is cast unchecked to TFormKX6UserList, so a new case must return one of these
  // two types.
  if (GetParam().escape) QTest::keyClick(window, Qt::Key_Escape);
  else if (auto* list = qobject_cast<TFormActionList*>(window)) QTest::mouseClick(list->BtnCancel, Qt::LeftButton);
  else static_cast<TFormKX6UserList*>(window)->BtnCancel->click();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  // An editor cancelled inside the list window leaves the list as it was when the editor opened.
  EXPECT_EQ(Now(), before);
  // After an editor case the list window is still open, and its Cancel must change nothing either.
  // After a list case it is already closed and this is skipped.
  if (Window().isVisible()) QTest::mouseClick(Window().BtnCancel, Qt::LeftButton);
  EXPECT_EQ(Now(), before);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Cancel, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
