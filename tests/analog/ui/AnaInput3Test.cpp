/*
 * Exercises the dialog that edits one three-state analog input, driving its fields and buttons as
 * a user would and then reading the settings behind them. The fixture builds two inputs on one
 * settings root: a byte-level one with an XML node and loaded values, and a word-level one left at
 * its defaults. Typed text reaches the settings once the root is asked to accept or the dialog is
 * confirmed; Cancel must then restore what was there when the dialog took the input. Other tests
 * cover refused levels, a change of input while the window is open, saving to XML, binding to a
 * row of controls, and the user lists.
 */
#include "analog/ui/AnalogDialogFixture.h"

#include "analog/ui/TFormAnaIn.h"
#include "analog/ui/VOneAnaInput3.h"
#include "foundation/XmlUtils.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/FakeServices.h"
#include "lists/ui/IListWindow.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"
#include "platform/UiText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The settings of one three-state input as a device module makes them.
struct Input3Settings {
  // Adds its settings to the root, which takes ownership, so the root must outlive this struct and
  // the raw pointers kept here. The number counts from 0, while the dialog title and the row label
  // show it plus one.
  explicit Input3Settings(VSettingTop& root, int number)
  {
    // Walks over the addresses of the pointer members, so each one is filled with its own new
    // string setting, added to the root in the listed order.
    for (auto** s : {&Name, &StateL, &StateM, &StateH, &TextLM, &TextML, &TextMH, &TextHM})
      *s = &root.Add(std::make_unique<VSVBA_PelString>());
    Flags = &root.Add(std::make_unique<VSettingByte>());
    Bits = &Flags->MakeDependant<VSettingBitByte>();
    S.Number = number;
    S.Name = Name;
    S.StateL = StateL;
    S.StateM = StateM;
    S.StateH = StateH;
    S.TextLM = TextLM;
    S.TextML = TextML;
    S.TextMH = TextMH;
    S.TextHM = TextHM;
    // The seven switches share the one Flags byte, bits 0 to 6, so two of them must not be given
    // the same bit.
    S.MentionValue = Bits->GetBit(0);
    S.MentionState = Bits->GetBit(1);
    S.Negate = Bits->GetBit(2);
    S.SendLM = Bits->GetBit(3);
    S.SendML = Bits->GetBit(4);
    S.SendMH = Bits->GetBit(5);
    S.SendHM = Bits->GetBit(6);
    S.Suffix = " V";
    // One decimal makes the stored number count tenths: 60 is shown as "6.0 V", and the upper
    // limit of 255 as 25.5.
    S.Decimals = 1;
    S.ShownMin = 0;
    S.ShownMax = 255;
    S.LayoutName = "ain" + std::to_string(number);
  }
  VSettingVarByteArray *Name, *StateL, *StateM, *StateH, *TextLM, *TextML, *TextMH, *TextHM;
  VSettingByte* Flags;
  VSettingBitByte* Bits;
  TAnaInput3Settings S;
};

// Stands in for the user list window. It remembers the list it was last asked to open and reports
// success through the callback at once, before Open returns.
class FakeUserWindow : public IListWindow {
public:
  bool Shows(const VSetting* list) const override { return list == opened; }
  void Open(VSetting* list, std::function<void(bool)> onOpen) override
  {
    opened = list;
    onOpen(true);
  }
  const VSetting* opened = nullptr;
};

class AnaInput3Test : public ::testing::Test {
protected:
  AnaInput3Test()
      : doc(VZelXmlNode::CreateDocument("EEPROMmap")), b(root, 0), w(root, 1)
  {
    // Only the first input gets an XML node; the second has none, which the saving test relies on.
    b.S.XmlNode = doc->AddChild("configuration")->AddChild("AnalogInput1");
    // The levels are passed on as level 1, hysteresis 1, level 2, hysteresis 2. The bytes loaded
    // below put the lower band at 60 with 5 around it and the upper at 180 with 5; the words keep
    // their defaults.
    for (auto** l : {&bytes[0], &bytes[1], &bytes[2], &bytes[3]}) *l = &root.Add(std::make_unique<VSettingByte>());
    for (auto** l : {&words[0], &words[1], &words[2], &words[3]}) *l = &root.Add(std::make_unique<VSettingWord>());
    bytes[0]->LoadValue(60);
    bytes[1]->LoadValue(5);
    bytes[2]->LoadValue(180);
    bytes[3]->LoadValue(5);
    inputB = std::make_unique<VOneAnaInputB>(b.S, VOneAnaInputB::Levels{bytes[0], bytes[1], bytes[2], bytes[3]});
    inputW = std::make_unique<VOneAnaInputW>(w.S, VOneAnaInputW::Levels{words[0], words[1], words[2], words[3]});
    b.Name->SetValue("Tank");
    b.TextLM->SetValue("Level rising");
    // Accepts the two texts set above, so that each test starts from settled values.
    root.RequestAccept();
  }
  // Closes the dialog and then drops the inputs while the settings and the dialog still exist,
  // since the members themselves are destroyed only after this body has run.
  ~AnaInput3Test() override
  {
    dialog.close();
    inputB.reset();
    inputW.reset();
  }

  kxtest::MessageBoxResponder boxes;
  // Declaration order matters here: the root is built before the settings that register with it
  // and destroyed after them, and the dialog, declared last, goes first.
  VSettingTop root;
  std::unique_ptr<VZelXmlNode> doc;
  Input3Settings b, w;
  std::array<VSettingByte*, 4> bytes{};
  std::array<VSettingWord*, 4> words{};
  std::unique_ptr<VOneAnaInputB> inputB;
  std::unique_ptr<VOneAnaInputW> inputW;
  TFormAnaIn dialog;
};

// Converts to the platform's UI text, which may lose characters. Expected strings with Czech
// letters go through the same conversion, so both sides lose the same ones.
std::string Ui(const QString& s) { return platform::QStringToUiLossy(s); }

TEST_F(AnaInput3Test, DialogShowsTheInputsValues)
{
  dialog.ShowInputB(inputB.get());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Ui(dialog.windowTitle()), Ui(QString::fromUtf8("Analogový vstup 1")));
  EXPECT_EQ(Ui(dialog.editName->text()), "Tank");
  EXPECT_EQ(Ui(dialog.memoLM->toPlainText()), "Level rising");
  EXPECT_EQ(Ui(dialog.editLML->text()), "6.0 V");
  EXPECT_TRUE(dialog.checkCpl->isVisibleTo(&dialog));
  // The fixture's input was made without user lists, so none of the four buttons has anything to
  // open.
  for (QToolButton* u : {dialog.BtnUListLM, dialog.BtnUListML, dialog.BtnUListMH, dialog.BtnUListHM})
    EXPECT_FALSE(u->isVisibleTo(&dialog));
}

TEST_F(AnaInput3Test, CancelPutsBackEveryValueIncludingTheTexts)
{
  dialog.ShowInputB(inputB.get());
  dialog.editName->setText("Pump");
  dialog.memoLM->setPlainText("Changed");
  dialog.memoHM->setPlainText("New text");
  dialog.checkCpl->click();
  dialog.checkEventMH->click();
  dialog.editLML->setText("10");
  dialog.editStateH->setText("Full");
  // Pushes the edits into the settings before Cancel. The ASSERT lines prove that they arrived;
  // without them the checks after Cancel would also pass if nothing had ever been written.
  root.RequestAccept();
  ASSERT_EQ(b.Name->GetBytes(), "Pump");
  ASSERT_EQ(b.TextLM->GetBytes(), "Changed");
  ASSERT_TRUE(b.S.Negate->GetValue());
  ASSERT_NE(bytes[0]->GetValue(), 60);
  dialog.BtnCancel->click();
  EXPECT_EQ(b.Name->GetBytes(), "Tank");
  EXPECT_EQ(b.TextLM->GetBytes(), "Level rising");
  EXPECT_EQ(b.TextHM->GetBytes(), "");
  EXPECT_EQ(b.StateH->GetBytes(), "");
  EXPECT_FALSE(b.S.Negate->GetValue());
  EXPECT_FALSE(b.S.SendMH->GetValue());
  EXPECT_EQ(bytes[0]->GetValue(), 60);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Held(), nullptr);
}

TEST_F(AnaInput3Test, OkKeepsTheEditsAndEscapeCancels)
{
  dialog.ShowInputB(inputB.get());
  dialog.editName->setText("Pump");
  QTest::keyClick(dialog.editName, Qt::Key_Return);
  EXPECT_EQ(b.Name->GetBytes(), "Pump");
  EXPECT_FALSE(dialog.isVisible());
  // Showing the input again sets a new starting point: Escape takes back "Dry" but leaves "Pump",
  // which the earlier Return had confirmed.
  dialog.ShowInputB(inputB.get());
  dialog.editStateL->setText("Dry");
  QTest::keyClick(dialog.editStateL, Qt::Key_Escape);
  EXPECT_EQ(b.StateL->GetBytes(), "");
  EXPECT_EQ(b.Name->GetBytes(), "Pump");
}

// A refused level is neither dropped on OK or close nor left behind for another input: the window
// names it and stays until it is mended or taken back.
TEST_F(AnaInput3Test, ARefusedLevelKeepsTheWindowOpenUntilItIsMendedOrTakenBack)
{
  dialog.ShowInputB(inputB.get());
  dialog.editLML->setFocus();
  dialog.editLML->setText("99");
  // On the scale of tenths 99 would be 990, far above the limit of 255. The expected message,
  // which must mention the typed text, is announced before the key press because the box appears
  // during it.
  boxes.Expect("99", platform::IDOK);
  QTest::keyClick(dialog.editLML, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(bytes[0]->GetValue(), 60);
  boxes.Expect("99", platform::IDOK);
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  boxes.Expect("99", platform::IDOK);
  // Asking for the other input must also fail while the level is refused: the window keeps holding
  // the first one.
  dialog.ShowInputW(inputW.get());
  EXPECT_EQ(dialog.Held(), inputB.get());
  dialog.editLML->setText("7");
  dialog.BtnOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(bytes[0]->GetValue(), 70);

  // Escape in the refused field takes back that value alone; what else was typed stays.
  dialog.ShowInputB(inputB.get());
  dialog.editName->setText("Pump");
  dialog.editLML->setFocus();
  dialog.editLML->setText("99");
  boxes.Expect("99", platform::IDOK);
  dialog.BtnOK->click();
  QTest::keyClick(dialog.editLML, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  // The field returns to the last accepted value, 70, in its formatted form, and the window stays
  // open with "Pump" still in the name field.
  EXPECT_EQ(Ui(dialog.editLML->text()), "7.0 V");
  dialog.BtnOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(bytes[0]->GetValue(), 70);
  EXPECT_EQ(b.Name->GetBytes(), "Pump");
}

TEST_F(AnaInput3Test, HiddenNegateIsNeitherShownNorPutBack)
{
  inputB->HideNegate = true;
  dialog.ShowInputB(inputB.get());
  EXPECT_FALSE(dialog.checkCpl->isVisibleTo(&dialog));
  // Changes the value behind the open dialog. With the switch hidden, Cancel must leave this true
  // alone, whereas a visible one is restored.
  b.S.Negate->LoadValue(true);
  dialog.BtnCancel->click();
  EXPECT_TRUE(b.S.Negate->GetValue());
}

TEST_F(AnaInput3Test, ConstraintsKeepTheLevelsApart)
{
  dialog.ShowInputB(inputB.get());
  // 25 stands for 250, beyond the upper level of 180. The check does not say which value gives
  // way, only that the bands end up apart, as they began: 60 + 5 is below 180 - 5.
  dialog.editLML->setText("25");  // above the other level
  root.RequestAccept();
  EXPECT_LT(bytes[0]->GetValue() + bytes[1]->GetValue(), bytes[2]->GetValue() - bytes[3]->GetValue());
}

TEST_F(AnaInput3Test, AnotherInputTakesTheWindowWithoutRestoringTheFirst)
{
  dialog.ShowInputB(inputB.get());
  dialog.editName->setText("Pump");
  dialog.editName->clearFocus();
  // The name is accepted before the switch, so handing the window to the second input must not
  // undo it as Cancel would.
  root.RequestAccept();
  dialog.ShowInputW(inputW.get());
  EXPECT_EQ(dialog.Held(), inputW.get());
  EXPECT_EQ(b.Name->GetBytes(), "Pump");
  EXPECT_EQ(Ui(dialog.editName->text()), "");
  EXPECT_EQ(Ui(dialog.windowTitle()), Ui(QString::fromUtf8("Analogový vstup 2")));
}

TEST_F(AnaInput3Test, DestroyingTheHeldInputHidesTheWindowAnotherDoesNot)
{
  dialog.ShowInputB(inputB.get());
  // The input that is not held goes first, to show that its end leaves the window alone; only the
  // end of the held one closes it.
  inputW.reset();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Held(), inputB.get());
  inputB.reset();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Held(), nullptr);
}

TEST_F(AnaInput3Test, ElementsComeInTheFilesOrderAndAWInputWithoutElementSavesNothing)
{
  root.DoPass(spSaveToXml);
  const VZelXmlNode* e = b.S.XmlNode;
  std::vector<std::string> names;
  for (int i = 0; i < e->GetChildCount(); ++i) names.push_back(e->GetChild(i)->GetName());
  // This order is fixed by the saving code and differs from the order in which the fixture
  // registers the settings: Name was added first but comes seventh.
  EXPECT_EQ(names, (std::vector<std::string>{"TextOnTransitionLM", "TextOnTransitionML", "TextOnTransitionMH",
                                             "TextOnTransitionHM", "InStateMessage", "InStateMessageState", "Name",
                                             "Negate", "StateL", "SendOnTransitionLM", "SendOnTransitionML", "Level1",
                                             "Hyst1", "StateM", "SendOnTransitionMH", "SendOnTransitionHM", "Level2",
                                             "Hyst2", "StateH"}));
  EXPECT_EQ(e->FindChild("Name")->GetText(), "Tank");
  EXPECT_EQ(e->FindChild("Negate")->GetText(), "False");
  EXPECT_EQ(e->FindChild("Level1")->GetText(), "6.0 V");
  // The single child is the first input's element; the second input added none.
  EXPECT_EQ(doc->FindPath("configuration", false)->GetChildCount(), 1);
}

TEST_F(AnaInput3Test, RowBindingAndDetailsButton)
{
  QWidget page;
  auto* number = new QLabel(&page);
  auto* name = new QLineEdit(&page);
  auto* negate = new QCheckBox(&page);
  auto* level = new QLineEdit(&page);
  auto* details = new QToolButton(&page);
  TAnaInput3Controls c;
  c.Number = number;
  c.Name = name;
  c.Negate = negate;
  c.LevelLM = level;
  c.Details = details;
  // Only some of the row's controls are filled in, so binding has to cope with the rest being
  // absent.
  inputB->AttachControls(c);
  EXPECT_EQ(number->text(), "1");
  EXPECT_EQ(Ui(name->text()), "Tank");
  EXPECT_EQ(Ui(level->text()), "6.0 V");
  EXPECT_EQ(Ui(details->toolTip()), Ui(QString::fromUtf8("Podrobnosti pro analogový vstup 1")));
  details->click();
  EXPECT_EQ(dialog.Held(), inputB.get());
  EXPECT_TRUE(dialog.isVisible());
  // Empty controls undo the binding. The dialog is closed before the last click, so that finding
  // it visible could only mean the button was still connected.
  inputB->AttachControls({});
  dialog.close();
  details->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AnaInput3Test, UserListButtonsOfAByteInputOpenTheSharedWindow)
{
  VUserList usersLM(nullptr, nullptr, "EEPROM", "UsersLM", "LM", 0);
  // Destroys the old input before building its successor on the same settings; assignment alone
  // would have both alive for a moment.
  inputB.reset();
  inputB = std::make_unique<VOneAnaInputB>(b.S, VOneAnaInputB::Levels{bytes[0], bytes[1], bytes[2], bytes[3]},
                                           VOneAnaInputB::Users{&usersLM});
  FakeUserWindow window;
  const ListWindows windows{nullptr, &window};
  dialog.Windows = &windows;
  dialog.ShowInputB(inputB.get());
  EXPECT_TRUE(dialog.BtnUListLM->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.BtnUListHM->isVisibleTo(&dialog));
  dialog.BtnUListLM->click();
  EXPECT_EQ(window.opened, &usersLM);
  // The window table is local to this test while the dialog belongs to the fixture, so the pointer
  // is cleared before the table goes out of scope.
  dialog.Windows = nullptr;
  dialog.ShowInputW(inputW.get());
  EXPECT_FALSE(dialog.BtnUListLM->isVisibleTo(&dialog));
}

// Recipients chosen through the user buttons, and users added meanwhile, go with Cancel; the
// change mark is as it was before the dialog took the input: saved or changed.
TEST_F(AnaInput3Test, CancelPutsBackTheRecipientsTheUsersAndTheChangeMark)
{
  kxtest::FakeServices svc;
  svc.controller.root = &root;
  VGlobalUserList table(nullptr);
  table.AddUser();
  table.SetUserText(0, guName, "Ann");
  table.Accept();
  VUserList usersLM(nullptr, &table, "EEPROM", "UsersLM", "LM", 0);
  VUserList usersHM(nullptr, &table, "EEPROM", "UsersHM", "HM", 0);
  usersHM.AddMember(0);
  inputB.reset();
  inputB = std::make_unique<VOneAnaInputB>(b.S, VOneAnaInputB::Levels{bytes[0], bytes[1], bytes[2], bytes[3]},
                                           VOneAnaInputB::Users{&usersLM, nullptr, nullptr, &usersHM});
  // Both passes start from the same state only because Cancel restores it: the added user must be
  // gone again for the next one to get index 1.
  for (const bool saved : {true, false}) {
    // Set before the dialog takes the input, because that is the mark Cancel has to bring back.
    svc.window.SetSaved(saved);
    dialog.ShowInputB(inputB.get());
    dialog.editName->setText("Pump");
    table.AddUser();
    // Member 1 is the user added just above, so Cancel has to remove both the membership and the
    // user it points to.
    usersLM.AddMember(1);
    usersLM.AddMember(0);
    usersHM.RemoveMember(0);
    root.RequestAccept();
    ASSERT_EQ(b.Name->GetBytes(), "Pump");
    dialog.BtnCancel->click();
    EXPECT_TRUE(usersLM.GetMembers().empty());
    EXPECT_TRUE(usersLM.GetAcceptedMembers().empty());
    EXPECT_EQ(std::vector<int>(usersHM.GetMembers().begin(), usersHM.GetMembers().end()), std::vector<int>{0});
    EXPECT_EQ(table.UserCount(), 1);
    // The table's reference counts must agree with the restored lists: none from the first list,
    // one from the second, which holds user 0 again.
    EXPECT_EQ(table.RefCount(&usersLM), 0);
    EXPECT_EQ(table.RefCount(&usersHM), 1);
    EXPECT_EQ(b.Name->GetBytes(), "Tank");
    EXPECT_EQ(svc.window.IsSaved(), saved);
  }
  // OK keeps what was done, and the configuration stays changed until it is saved.
  svc.window.SetSaved(true);
  dialog.ShowInputB(inputB.get());
  usersLM.AddMember(0);
  dialog.editName->setText("Pump");
  QTest::keyClick(dialog.editName, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(usersLM.GetMembers().size(), 1u);
  EXPECT_EQ(b.Name->GetBytes(), "Pump");
  EXPECT_FALSE(svc.window.IsSaved());
  // The lists and the table are locals and die before the fixture's members, so the input that
  // refers to them is released first.
  inputB.reset();
}

// A fixture name of its own puts the pictures in a separate suite, which can be selected or left
// out by name.
class AnaInput3Screenshots : public AnaInput3Test {};

TEST_F(AnaInput3Screenshots, TheDialog)
{
  dialog.ShowInputB(inputB.get());
  // When no picture is taken the test counts as skipped, not failed.
  if (!kxtest::GrabWidget(dialog, "FormAnaIn")) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
}

} // namespace
