#include "BindingTestSupport.h"

#include "foundation/XmlUtils.h"
#include "model/TextConstraints.h"
#include "model/VSVBA_TelNum.h"
#include "model/XmlNodeElement.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/RefusedEdits.h"
#include "model/ui/VSVBA2String.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"
#include "support/RefusedControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

using namespace kxtest;

namespace {

class StringBindingsTest : public BindingTest {
protected:
  template <class S = VSVBA_DakString> S& NewString(const std::string& value = {})
  {
    auto& s = root.Add(std::make_unique<S>());
    if (!value.empty()) s.SetValue(value);
    return s;
  }
};

} // namespace

TEST_F(StringBindingsTest, EditTakesTypingAndRevertsOnEscape)
{
  auto& text = NewString("abc");
  auto* edit = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  text.MakeDependant<VSVBA2TEdit>(edit);
  Show();
  root.RequestAccept();
  EXPECT_EQ(edit->text(), "abc");
  EXPECT_EQ(edit->maxLength(), 254);

  svc.window.saved.clear();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);  // nothing pending: nothing committed
  EXPECT_TRUE(svc.window.saved.empty());
  EXPECT_EQ(edit->selectedText(), "abc");

  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "d");
  EXPECT_EQ(text.GetBytes(), "abcd");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(text.GetBytes(), "abc");
  EXPECT_EQ(edit->text(), "abc");

  edit->setText("xyz");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(text.IsAccepted());
  EXPECT_EQ(text.GetBytes(), "xyz");
}

// A default text reaches the control as a looked-up text does, whether the language has the key
// or not.
TEST_F(StringBindingsTest, PlaceholderShowsGreyUntilTheEditIsEntered)
{
  auto& text = NewString();
  auto* edit = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  other->setFocus();
  Show();
  text.MakeDependant<VSVBA2TEdit>(edit, "NoSuchKey");
  root.RequestAccept();
  EXPECT_TRUE(edit->text().isEmpty());  // no language text, an empty default

  auto& named = NewString();
  auto* edit2 = new QLineEdit(&window);
  svc.window.hasLanguage = true;
  svc.window.language.texts["EEPROM/NamePlaceholder"] = modelsvc::UiDefaultLossy("Jméno uživatele");
  named.MakeDependant<VSVBA2TEdit>(edit2, "NamePlaceholder");
  root.RequestAccept();
  EXPECT_EQ(edit2->text(), QString::fromUtf8("Jméno uživatele"));
  EXPECT_EQ(FontColour(edit2), QColor(128, 128, 128));
  edit2->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(edit2->text().isEmpty());
  EXPECT_EQ(FontColour(edit2), kBlack);
}

TEST_F(StringBindingsTest, SmsCentreCombo)
{
  auto& number = NewString();
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  combo->addItem(QStringLiteral("+420 603 \"Operator\""));
  auto& binding = number.MakeDependant<VSVBA2TComboBox_SCA>(combo);
  root.RequestAccept();
  combo->setEditText("+4-5 6");
  EXPECT_EQ(number.GetBytes(), "+456");
  combo->setEditText("abc");
  EXPECT_TRUE(binding.ErrorFlag());
  EXPECT_EQ(number.GetBytes(), "");
  combo->setCurrentIndex(0);
  EXPECT_EQ(number.GetBytes(), "+420603");
  root.RequestAccept();
  EXPECT_EQ(combo->currentIndex(), 0);
  // An item names its operator in any form; typed, a character the number cannot hold is refused,
  // never the number cut before it.
  combo->addItem(QStringLiteral("+420 602 000 111 T-Mobile CZ"));
  combo->setCurrentIndex(1);
  root.RequestAccept();
  EXPECT_EQ(number.GetBytes(), "+420602000111");
  combo->setEditText("+420 602 12a 345");
  ControlEvents::Of(combo).Exit();
  EXPECT_EQ(combo->currentText(), "+420 602 12a 345");
  EXPECT_EQ(number.GetBytes(), "+420602000111");
  EXPECT_EQ(RefusedControls(root), std::vector<QWidget*>{combo});
}

TEST_F(StringBindingsTest, LanguageCombo)
{
  auto& lang = NewString("cze");
  auto* combo = new QComboBox(&window);
  combo->addItem(QString::fromUtf8("eng (English)"));
  combo->addItem(QString::fromUtf8("cze (Čeština)"));
  lang.MakeDependant<VSVBA2TComboBox_KXLang>(combo);
  lang.SetValue("eng");
  root.RequestAccept();
  combo->setCurrentIndex(1);
  EXPECT_EQ(lang.GetBytes(), "cze");
}

TEST_F(StringBindingsTest, MemoLinesAreJoined)
{
  auto& text = NewString();
  auto* memo = new QPlainTextEdit(&window);
  text.MakeDependant<VSVBA2TMemo>(memo);
  root.RequestAccept();
  memo->setPlainText("ab\ncd\n\nef");
  EXPECT_EQ(text.GetBytes(), "abcd");
}

TEST_F(StringBindingsTest, ListMemoAndItsXml)
{
  auto& list = NewString<VSVBA_PelStringList>();
  auto* memo = new QPlainTextEdit(&window);
  auto& binding = list.MakeDependant<VPelStringList2TMemoLines>(memo);
  root.RequestAccept();
  memo->setPlainText("ON\nOFF");
  EXPECT_EQ(list.GetBytes(), std::string("\x02ON\x03OFF\0", 8));

  VZelXmlNode node;
  node.SetName("Commands");
  node.AddChild("CMD")->SetText("a");
  node.AddChild("cmd")->SetText("bc");
  XmlNodeElement element(node);
  binding.SetXmlNode(&element);
  EXPECT_TRUE(node.GetRebuildOnLoad());
  binding.LoadFromXml();
  EXPECT_EQ(list.GetBytes(), std::string("\x01" "a\x02" "bc\0", 6));
  root.RequestAccept();
  binding.SaveToXml();
  ASSERT_EQ(node.GetChildCount(), 2);
  EXPECT_EQ(node.GetChild(0)->GetName(), "cmd");
  EXPECT_EQ(node.GetChild(1)->GetText(), "bc");
}

TEST_F(StringBindingsTest, PhoneNumberEdits)
{
  auto& pdu = NewString<VSVBA_TelNumPDU>();
  auto& open = NewString<VSVBA_TelNumOpen>();
  auto* e1 = new QLineEdit(&window);
  auto* e2 = new QLineEdit(&window);
  pdu.MakeDependant<VSVBA_TelNumPDU2TEdit>(e1);
  open.MakeDependant<VSVBA_TelNumOpen2TEdit>(e2);
  root.RequestAccept();
  EXPECT_EQ(e1->text(), "");
  e1->setText("+46");
  EXPECT_EQ(pdu.GetBytes(), std::string("\xFD\x6E\x9B\0", 4));
  e2->setText("+123");
  EXPECT_EQ(open.GetBytes(), std::string("039121F3\0", 9));
  e1->setText("12a");
  root.Refresh();
  EXPECT_EQ(FontColour(e1), kRed);
  // Refused, not cut to "12": the text stays red and pending, the accepted (empty) number holds.
  EXPECT_EQ(pdu.GetBytes(), std::string(1, '\0'));
  root.RequestAccept();
  EXPECT_EQ(e1->text(), "12a");
  EXPECT_EQ(FontColour(e1), kRed);
  EXPECT_EQ(pdu.GetBytes(), std::string(1, '\0'));
  // Mended, it is taken.
  e1->setText("12");
  root.RequestAccept();
  EXPECT_EQ(pdu.GetBytes(), std::string("\xFD\x7E\xDE\0", 4));
  EXPECT_NE(FontColour(e1), kRed);
}

// What the device cannot take stays typed, red and pending, in every text kind: phone numbers, a text
// with a letter the device's code page lacks, an SMS centre and a device language typed into their
// boxes. The search before a write finds each of them, in order; a revert ends them all.
TEST_F(StringBindingsTest, RefusedTextsStayPendingAndAreFound)
{
  auto* pdu = new QLineEdit(&window);
  auto* open = new QLineEdit(&window);
  auto* text = new QLineEdit(&window);
  auto* centre = new QComboBox(&window);
  auto* language = new QComboBox(&window);
  centre->setEditable(true);
  language->setEditable(true);
  language->addItem(QStringLiteral("eng (English)"));
  NewString<VSVBA_TelNumPDU>().MakeDependant<VSVBA_TelNumPDU2TEdit>(pdu);
  NewString<VSVBA_TelNumOpen>().MakeDependant<VSVBA_TelNumOpen2TEdit>(open);
  NewString("abc").MakeDependant<VSVBA2TEdit>(text);
  NewString().MakeDependant<VSVBA2TComboBox_SCA>(centre);
  NewString("eng").MakeDependant<VSVBA2TComboBox_KXLang>(language);
  root.RequestAccept();
  EXPECT_TRUE(RefusedControls(root).empty());
  const std::vector<std::pair<QWidget*, QString>> typed = {
      {pdu, "12a"}, {open, "+1*2x"}, {text, QString::fromUtf8("ALARM Ж")}, {centre, "abc"}, {language, "x"}};
  std::vector<QWidget*> refused;
  for (const auto& [control, t] : typed) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(t);
    else static_cast<QComboBox*>(control)->setEditText(t);
    refused.push_back(control);
  }
  root.RequestAccept();
  EXPECT_EQ(RefusedControls(root), refused);
  for (const auto& [control, t] : typed) {
    const auto* edit = qobject_cast<QLineEdit*>(control);
    EXPECT_EQ(edit ? edit->text() : static_cast<QComboBox*>(control)->currentText(), t);
    if (edit) {
      EXPECT_EQ(FontColour(edit), kRed) << t.toStdString();
    }
  }
  // Left, an SMS centre the device cannot take is told, as a phone number is.
  ControlEvents::Of(centre).Exit();
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_NE(svc.window.boxes[0].text.find("abc"), std::string::npos);
  // Told once: leaving the same red text again says nothing more; another refused text is told.
  ControlEvents::Of(centre).Exit();
  EXPECT_EQ(svc.window.boxes.size(), 1u);
  ControlEvents::Of(pdu).Exit();
  ControlEvents::Of(pdu).Exit();
  EXPECT_EQ(svc.window.boxes.size(), 2u);
  pdu->setText("12x");
  ControlEvents::Of(pdu).Exit();
  EXPECT_EQ(svc.window.boxes.size(), 3u);
  root.RequestRevert();
  EXPECT_TRUE(RefusedControls(root).empty());
  EXPECT_EQ(text->text(), "abc");
  EXPECT_NE(FontColour(text), kRed);
}

TEST_F(StringBindingsTest, LabelShowsTheValue)
{
  auto& text = NewString("hello");
  auto* label = new QLabel(&window);
  auto& binding = text.MakeDependant<VSVBA2TLabel>(label);
  root.RequestAccept();
  EXPECT_EQ(label->text(), "hello");
  binding.DetachControl();
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_TRUE(label->isHidden());
}

// One rule for a typed text in a page field, whichever rule the field has: the text is composed
// first; a character the field keeps plain is taken as its own plain form, shown at once and told
// once in the fold message, which quotes what the device holds; a character the field cannot hold
// at all keeps the text red as typed, and the value held stays.
struct TypedCase {
  const char* name;
  int rule;            // 0 none, 1 plain letters (fold, remove zero bytes), 2 digits only, 3 plain station name
  const char* typed;   // UTF-8
  const char* held;    // code page 1250; nullptr: refused
  const char* letters; // UTF-8 of the fold message's list; empty: no message
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedTexts : public BindingTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTexts, TheDeviceHoldsWhatTheMessageQuotesOrTheEditStaysRed)
{
  const TypedCase& c = GetParam();
  auto& text = root.Add(std::make_unique<VSVBA_DakString>());
  text.SetValue("Pump");
  auto* edit = new QLineEdit(&window);
  text.MakeDependant<VSVBA2TEdit>(edit);
  if (c.rule == 1) text.MakeDependant<VSVBA_ConstraintSubChar>('\0');
  if (c.rule == 2) text.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  if (c.rule == 3)
    text.MakeDependant<VSVBA_ConstraintSubChars>(
        CharFilter{" ()+-*/#%@!:;\"'<>?=|ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", {}, true});
  Show();
  root.RequestAccept();
  const std::string before = text.GetBytes();
  edit->setFocus();
  edit->selectAll();
  for (QChar ch : QString::fromUtf8(c.typed))  // key by key, as keyClicks takes ASCII only
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  QTest::keyClick(edit, Qt::Key_Return);
  root.RequestAccept();
  if (!c.held) {
    EXPECT_EQ(text.GetBytes(), before);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
    EXPECT_EQ(FontColour(edit), kRed);
    EXPECT_EQ(RefusedControls(root).size(), 1u);
    EXPECT_TRUE(svc.window.boxes.empty());
    return;
  }
  EXPECT_EQ(text.GetBytes(), c.held);
  EXPECT_EQ(edit->text(), QString::fromStdU16String(CodePageToWide(c.held, kDeviceCodePage)));
  EXPECT_NE(FontColour(edit), kRed);
  if (!*c.letters) {
    EXPECT_TRUE(svc.window.boxes.empty());
    return;
  }
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  const QString box = platform::UiToQString(svc.window.boxes[0].text);
  EXPECT_TRUE(box.contains(QString::fromUtf8(c.letters))) << box.toStdString();
  EXPECT_TRUE(box.contains(QString::fromUtf8("\u201C") + edit->text() + QString::fromUtf8("\u201D")) ||
              box.contains(QString::fromUtf8("„") + edit->text() + QString::fromUtf8("“")))
      << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TypedTexts,
    ::testing::Values(
        TypedCase{"ComposedLetterIsHeld", 0, "Bra\xCC\x81na otevr\xCC\x8C" "ena", "Br\xE1na otev\xF8" "ena", ""},
        TypedCase{"ComposedLetterPlain", 1, "Bra\xCC\x81na", "Brana", "á → a"},
        TypedCase{"CzechLetterIsHeld", 0, "čep", "\xE8" "ep", ""},
        TypedCase{"CzechLetterPlain", 1, "čep", "cep", "č → c"},
        TypedCase{"EuroIsHeld", 0, "A€B", "A\x80" "B", ""},
        TypedCase{"EuroPlain", 1, "A€B", "AEURB", "€ → EUR"},
        TypedCase{"SharpSPlain", 1, "Straße", "Strasse", "ß → ss"},
        TypedCase{"SharpSStation", 3, "Straße", "Strasse", "ß → ss"},
        TypedCase{"LetterTheDeviceLacks", 1, "Åsa Dvořák", "Asa Dvorak", "Å → A, ř → r, á → a"},
        TypedCase{"SignPlain", 1, "Čerpadlo °C", "Cerpadlo _C", "Č → C, ° → _"},
        TypedCase{"LetterInPin", 2, "12a4", nullptr, ""},
        TypedCase{"PinOfDigits", 2, "1234", "1234", ""},
        TypedCase{"StationSignItHasNot", 3, "Pump & Co", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed letter the device's code page lacks is taken as its plain letter: the edit shows what the
// device holds once the edit ends, and the user is told once, with the text as typed.
TEST_F(StringBindingsTest, ALetterTheDeviceLacksIsFoldedShownAndToldOnce)
{
  auto& text = NewString("Pump");
  auto* edit = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  text.MakeDependant<VSVBA2TEdit>(edit);
  Show();
  root.RequestAccept();
  edit->setFocus();
  edit->selectAll();
  for (QChar ch : QString::fromUtf8("Håkan"))
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  EXPECT_NE(FontColour(edit), kRed);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(text.GetBytes(), "Hakan");
  EXPECT_EQ(edit->text(), "Hakan");
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_TRUE(platform::UiToQString(svc.window.boxes[0].text).contains(QString::fromUtf8("Håkan")));
  other->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_TRUE(RefusedControls(root).empty());
}

// A refused international prefix is named as the prefix in Write's question, whatever row label
// a device page puts beside it.
TEST_F(StringBindingsTest, ARefusedPrefixIsNamedAsThePrefix)
{
  VSettingVarByteArray prefix;
  auto* label = new QLabel("T2", &window);
  auto* edit = new QLineEdit(&window);
  label->setGeometry(0, 0, 30, 20);
  edit->setGeometry(40, 0, 80, 20);
  auto& binding = prefix.MakeDependant<VSVBA_IntlPrefix2TEdit>(edit);
  Show();
  prefix.SetValue("+42");
  binding.ShowInForce();
  const std::vector<TRefusedEdit> refused = RefusedEdits(root, &prefix);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(platform::UiToQString(RefusedEditLines(refused, "%1: %2")),
            QString::fromUtf8("\n- Mezinárodní předvolba: +42"));
}
