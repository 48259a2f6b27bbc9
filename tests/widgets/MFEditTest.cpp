/*
 * Checks the line, combo, number, button and date editors as a user meets them, with real key,
 * mouse, focus and clipboard events on a shown form. A fixture template builds the form, the
 * editor under test and a second button that can take the focus. Tests whose texts depend on
 * separators replace the format settings, which are shared by the whole program, and put the
 * former ones back afterwards.
 */
#include "foundation/ZelFormatSettings.h"
#include "widgets/ui/MFButtonEdit.h"
#include "widgets/ui/MFDateTimeEdit.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/MFNumEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A form with the editor under test and a button to take the focus away.
template <class Editor> class EditorForm : public ::testing::Test {
protected:
  // Focus changes take effect only in an active window, so the constructor waits for it. It uses
  // EXPECT because the ASSERT macros return from the function, which a constructor does not allow.
  EditorForm()
  {
    form.resize(300, 120);
    editor = new Editor(&form);
    editor->setGeometry(10, 10, 150, 26);
    editor->setObjectName("Edit1");
    other = new QPushButton("other", &form);
    other->setGeometry(10, 70, 100, 30);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  QWidget form;
  // The form is the Qt parent of both widgets and deletes them with itself.
  Editor* editor;
  QPushButton* other;
};

using MFEditTest = EditorForm<TMFEdit>;
using MFComboEditTest = EditorForm<TMFComboEdit>;
using MFNumEditTest = EditorForm<TMFNumEdit>;

const QColor kRequired(255, 255, 0);

TEST_F(MFEditTest, RequiredFieldColours)
{
  editor->SetText("abc");
  // Taken while the field has text and is not yet required, so it is the colour to return to
  // later.
  const QColor normal = editor->Color();
  editor->SetRequired(true);
  editor->setFocus();
  editor->SetFocusedColor(Qt::cyan);
  EXPECT_EQ(editor->Color(), QColor(Qt::cyan)) << "a new focus colour shows at once";
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(editor->Color(), kRequired) << "emptied while focused";
  QTest::keyClicks(editor, "x");
  EXPECT_EQ(editor->Color(), normal) << "typing gives the normal colour";
  QTest::keyClick(editor, Qt::Key_Backspace);
  other->setFocus();
  EXPECT_EQ(editor->Color(), kRequired) << "leaving an empty field keeps the warning";
  editor->SetRequired(false);
  EXPECT_EQ(editor->Color(), normal);
}

TEST_F(MFEditTest, LineStyleCountsOnlyForTheUnderlineStyle)
{
  // Under the initial edit style the new line style is dropped, not stored: switching to
  // esUnderline afterwards still shows bsRaised. The edit style therefore has to be set first.
  editor->SetLineStyle(TLineStyle::bsLowered);
  EXPECT_EQ(editor->LineStyle(), TLineStyle::bsRaised);
  editor->SetEditStyle(esUnderline);
  EXPECT_EQ(editor->LineStyle(), TLineStyle::bsRaised);
  EXPECT_FALSE(editor->hasFrame());
  editor->SetLineStyle(TLineStyle::bsLowered);
  EXPECT_EQ(editor->LineStyle(), TLineStyle::bsLowered);
}

TEST_F(MFEditTest, FirstCharacterUpperCase)
{
  editor->FirstCharUpperCase = true;
  editor->setFocus();
  QTest::keyClicks(editor, "ab");
  EXPECT_EQ(editor->text(), "Ab");
  // The field is emptied so that the umlaut is again a first character, the only place where
  // upper-casing could apply.
  editor->clear();
  QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ä"));
  QApplication::sendEvent(editor, &umlaut);
  EXPECT_EQ(editor->text(), QString::fromUtf8("ä")) << "only a to z";
}

TEST_F(MFEditTest, EnterAndEscapeMoveTheFocusWhenAsked)
{
  int returns = 0;
  QObject::connect(editor, &QLineEdit::returnPressed, [&] { ++returns; });
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(returns, 0) << "Enter is dropped while it ends cell edits";
  // With this off, Return reaches QLineEdit and emits returnPressed. Setting ksReturn below makes
  // the same key move the focus to the next widget instead.
  editor->EnterEndsEdit = false;
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(returns, 1);
  editor->Keys = ksReturn;
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(other->hasFocus());
}

TEST_F(MFComboEditTest, EnterWithTheListOpenTakesTheItem)
{
  editor->addItems({"-", "DOut 1", "DOut 2"});
  editor->SetStyle(csDropDownList);
  editor->setCurrentIndex(0);
  editor->setFocus();
  editor->showPopup();
  // The keys below go to the popup's view, so the test stops here if the list did not open.
  ASSERT_TRUE(editor->DropDownOpen());
  // Down moves from row 0 to row 1 and Return takes that row, which closes the list and leaves
  // index 1.
  QTest::keyClick(editor->view(), Qt::Key_Down);
  QTest::keyClick(editor->view(), Qt::Key_Return);
  EXPECT_FALSE(editor->DropDownOpen());
  EXPECT_EQ(editor->currentIndex(), 1);
}

TEST_F(MFComboEditTest, TypedFirstLetterIsUpperCased)
{
  editor->FirstCharUpperCase = true;
  editor->setFocus();
  QTest::keyClicks(editor, "ab");
  EXPECT_EQ(editor->currentText(), "Ab");
}

class NumEditFormats : public MFNumEditTest {
protected:
  // SetZelFormatSettings returns the settings it replaces, and the destructor hands them back;
  // otherwise the comma would leak into tests that expect "1.00". The base constructor runs first,
  // so the editor already exists when the separators change.
  NumEditFormats() { previous = SetZelFormatSettings({',', '.', ':'}); }
  ~NumEditFormats() override { SetZelFormatSettings(previous); }
  TZelFormatSettings previous;
};

TEST_F(NumEditFormats, UnitAndPrecisionShowInTheText)
{
  editor->SetValueUnit("V");
  // Two decimals are the precision before any is set, hence "3,00".
  editor->SetValue(3);
  EXPECT_EQ(editor->text(), "3,00 V");
  editor->SetPrecision(9);
  EXPECT_EQ(editor->Precision(), 6);
  editor->SetTrackBarWidth(20);
  EXPECT_EQ(editor->TrackBarWidth(), 50);
}

TEST_F(NumEditFormats, TypedTextReadsBackAndClampsOnLeaving)
{
  editor->SetMaxValue(10000);
  editor->setFocus();
  editor->selectAll();
  // The space is skipped and the comma read as the decimal separator, giving 5678.5 while the
  // editor still has the focus.
  QTest::keyClicks(editor, "5 678,5");
  EXPECT_DOUBLE_EQ(editor->Value(), 5678.5);
  editor->selectAll();
  QTest::keyClicks(editor, "12345");
  // Losing the focus applies the limit and formats the text again: 12345 becomes 10000 with two
  // decimals.
  other->setFocus();
  EXPECT_EQ(editor->text(), "10000,00");
}

TEST_F(MFNumEditTest, UpAndDownStopAtTheRange)
{
  editor->SetMaxValue(10);
  editor->SetValue(9.5);
  editor->setFocus();
  // One step would give 10.5, so the value stops at 10. Likewise Down from 0.5 stops at 0 and not
  // at -0.5.
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(editor->Value(), 10);
  editor->SetValue(0.5);
  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(editor->Value(), 0);
  int changes = 0;
  editor->OnChange.Set(this, [&](QObject*) { ++changes; });
  // The value is 0 at this point, so 4 is a real change, and setting it from code raises OnChange
  // once.
  editor->SetValue(4);
  EXPECT_EQ(changes, 1);
}

TEST_F(MFNumEditTest, PasteNeedsTheEditorEnabled)
{
  editor->SetValue(1);
  QApplication::clipboard()->setText("77");
  editor->setFocus();
  // The refused paste leaves this selection in place, so the second paste replaces the whole text.
  // It shows "77" without decimals because the editor still has the focus.
  editor->selectAll();
  QTest::keySequence(editor, QKeySequence::Paste);
  EXPECT_EQ(editor->text(), "1.00");
  editor->EditorEnabled = true;
  QTest::keySequence(editor, QKeySequence::Paste);
  EXPECT_EQ(editor->text(), "77");
}

TEST_F(MFNumEditTest, GaugeClickPicksAValue)
{
  editor->SetMaxValue(10);
  editor->IncrementGauge = 1;
  TMFNumEditGauge* gauge = editor->Gauge();
  ASSERT_TRUE(gauge->isVisible());
  // The gauge's width may be odd or even; the increment of 1 rounds the picked value to a whole 5
  // either way.
  QTest::mouseClick(gauge, Qt::LeftButton, {}, QPoint(gauge->width() / 2, 1));
  EXPECT_DOUBLE_EQ(editor->Value(), 5);
  EXPECT_TRUE(editor->hasFocus());
}

TEST_F(MFNumEditTest, TrackBarPopupFollowsTheMouse)
{
  editor->SetMaxValue(10);
  editor->SetValue(5);
  QToolButton* drop = editor->DropButton();
  ASSERT_TRUE(drop->isVisible());
  const QPoint at(drop->width() / 2, drop->height() / 2);
  QTest::mousePress(drop, Qt::LeftButton, {}, at);
  EXPECT_TRUE(editor->DroppedDown());
  EXPECT_TRUE(editor->Popup()->isVisible());
  EXPECT_EQ(editor->objectName() + "_PopupForm", editor->Popup()->objectName());
  // Built by hand so that it reports the left button as held during the move and goes straight to
  // the drop button, which got the press.
  QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), drop->mapToGlobal(QPointF(at + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(drop, &move);
  // The exact value depends on the popup's size in pixels, so only the direction is checked.
  EXPECT_GT(editor->Value(), 5) << "dragging right raises the value";
  QTest::mouseRelease(drop, Qt::LeftButton, {}, at + QPoint(30, 0));
  EXPECT_FALSE(editor->DroppedDown());
  EXPECT_FALSE(editor->Popup()->isVisible());
}

using MFButtonEditTest = EditorForm<TMFButtonEdit>;

TEST_F(MFButtonEditTest, ButtonIsSquareAndCountsAsPopupWhileItsClickRuns)
{
  QToolButton* button = editor->Button();
  EXPECT_EQ(button->objectName(), "Edit1_SpeedButton");
  // The editor is 26 high, which makes the button 25 wide.
  EXPECT_EQ(button->width(), editor->height() - 1);
  // QRect::right() is the last column inside the rectangle, so this means flush with the editor's
  // right edge.
  EXPECT_EQ(button->geometry().right(), editor->width() - 1);
  // The state has to be caught inside the handler, since DropDownOpen() is false again once the
  // click is over.
  bool openWhileClicked = false;
  editor->OnButtonClick.Set(this, [&](QObject* sender) {
    openWhileClicked = editor->DropDownOpen() && sender == button;
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(openWhileClicked);
  EXPECT_FALSE(editor->DropDownOpen());
  editor->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  // Relies on the glyph values from gsCheck to gsTime being consecutive; gsDefault has no picture
  // of its own.
  for (int s = gsCheck; s <= gsTime; ++s) EXPECT_FALSE(MFGlyph(TGlyphStyle(s), 16, Qt::black).isNull()) << s;
  EXPECT_TRUE(MFGlyph(gsDefault, 16, Qt::black).isNull());
}

using MFDateTimeEditTest = EditorForm<TMFDateTimeEdit>;

TEST_F(MFDateTimeEditTest, EnterNeverReachesThePickerAndTextsUseTheSeparators)
{
  // Must come before SetKind, which takes up the separators. The former settings are put back by
  // hand once both texts are checked.
  const TZelFormatSettings previous = SetZelFormatSettings({',', '.', ':'});
  editor->SetKind(TDateTimeKind::dtkTime); // the format follows the settings in force
  editor->setTime(QTime(8, 5, 30));
  EXPECT_EQ(editor->Text(), "8:05:30");
  editor->SetKind(TDateTimeKind::dtkDate);
  editor->setDate(QDate(2026, 3, 7));
  EXPECT_EQ(editor->Text(), "7.3.2026");
  SetZelFormatSettings(previous);
  editor->Keys = ksReturn;
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(other->hasFocus());
}

} // namespace
