/*
 * Checks the translation of whole forms. A text is found by a section, the form's object name, and
 * a key, the component's object name, with endings such as _Hint, _Count or _0 for its parts. The
 * fixture joins a translator to a text table in memory and a form; a test adds components, fills
 * the table, runs TranslateForm or the event loop and reads the components back. What has no entry
 * keeps its words, and the Translate flags and ExceptionList decide which kinds of content are
 * touched.
 */
#include "NamedWidget.h"
#include "foundation/ui/TIACheckControl.h"
#include "foundation/ui/VZelFormTranslator.h"
#include "foundation/ui/VZelTitleButton.h"
#include "foundation/ui/VZelTrayIcon.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/VirtualTree.h"
#include "support/CutTexts.h"
#include "support/DebugNoteCounter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

using platform::Form;
using platform::Frame;

// Texts by "Section/Key"; a section serves its longer names as the language files do.
class MapTexts : public VZelLanguageTexts {
public:
  std::map<std::string, std::string> texts;
  // Added to the form's section, so that ".BRV" makes FormTest.BRV the first place to look.
  std::string suffix;
  bool current = true;

  bool HasCurrentLanguage() const override { return current; }
  std::string FormSuffix() const override { return suffix; }
  // A negative index asks for the plain key; index 1 of ListUnits asks for ListUnits_1.
  std::string GetTextEx(const std::string& section, const std::string& key, const std::string& def, int index) override
  {
    return Find(section, index < 0 ? key : key + "_" + std::to_string(index)).value_or(def);
  }
  // The table holds one version of each text, so both lookups give the same answer.
  std::string GetStoredTextEx(const std::string& section, const std::string& key, const std::string& def,
                              int index) override
  {
    return GetTextEx(section, key, def, index);
  }

private:
  // Takes the section by value because the search shortens it.
  std::optional<std::string> Find(std::string section, const std::string& key) const
  {
    // Cuts the last dotted part until a text turns up: FormTest.BRV has its own ButtonOK, but
    // LabelName is found only after falling back to FormTest. With no dot left the search ends and
    // the caller's default applies.
    for (;;) {
      if (const auto it = texts.find(section + "/" + key); it != texts.end()) return it->second;
      const size_t dot = section.rfind('.');
      if (dot == std::string::npos) return std::nullopt;
      section.resize(dot);
    }
  }
};

using kxtest::Make;

class FormTranslationTest : public ::testing::Test {
protected:
  // The object name serves as the section, so the keys of all tests start with FormTest.
  FormTranslationTest() : translator(texts) { form.setObjectName("FormTest"); }
  // The translator goes on reading this object, as tests fill it after construction. Declared
  // first, it is destroyed last, after the form and the translator.
  MapTexts texts;
  Form form;
  VZelFormTranslator translator;
};

TEST_F(FormTranslationTest, TranslatesCaptionsHintsAndSuffixedSections)
{
  auto* label = Make<QLabel>(&form, "LabelName");
  label->setText("Jméno");
  auto* button = Make<QPushButton>(&form, "ButtonOK");
  // The form's caption uses its own name as the key too. ButtonOK has a suffixed caption but only
  // a plain hint, which shows that each key falls back by itself.
  texts.texts = {{"FormTest/FormTest", "Test form"},
                 {"FormTest/LabelName", "Name"},
                 {"FormTest/ButtonOK", "OK"},
                 {"FormTest.BRV/ButtonOK", "Fine"},
                 {"FormTest/ButtonOK_Hint", "Closes"}};
  texts.suffix = ".BRV";
  // Null still reaches the form, although the translator was never given it.
  translator.TranslateForm(nullptr);
  EXPECT_EQ(form.windowTitle(), "Test form");
  EXPECT_EQ(label->text(), "Name");
  EXPECT_EQ(button->text(), "Fine");
  EXPECT_EQ(button->toolTip(), "Closes");
}

// A caption that wraps never breaks a transition after its hyphen nor a pair of states after its
// slash, whether its text came from the file or stayed as the form gave it; one that does not wrap
// keeps its text as it is.
TEST_F(FormTranslationTest, AWrappingCaptionKeepsItsTransitionsWhole)
{
  auto* delay = Make<QLabel>(&form, "LabelDelay");
  delay->setWordWrap(true);
  // Has no entry in the table, so it covers the text that stays as the form gave it.
  delay->setText("Delay L->H");
  auto* level = Make<QLabel>(&form, "LabelLevel");
  level->setWordWrap(true);
  auto* single = Make<QLabel>(&form, "LabelSingle");
  texts.texts = {{"FormTest/LabelLevel", "Level L/M"}, {"FormTest/LabelSingle", "Message L->H"}};
  translator.TranslateForm(&form);
  for (QLabel* l : {delay, level}) {
    // Measures the text as shown, since the translation may have changed characters to prevent a
    // break; positions from the original words might not fit.
    const QString shown = l->text();
    // Just too narrow for the whole caption: the second line starts after the blank.
    const auto starts = kxtest::WrappedLineStarts(shown, l->font(), QFontMetrics(l->font()).horizontalAdvance(shown) - 2);
    // ASSERT, because the next line reads starts[1], which does not exist if the caption stayed on
    // one line.
    ASSERT_EQ(starts.size(), 2u) << shown.toStdString();
    // The only break allowed is at the blank, so "L->H" or "L/M" moves to the second line in one
    // piece.
    EXPECT_EQ(shown[starts[1] - 1], ' ') << shown.toStdString();
  }
  EXPECT_EQ(single->text(), "Message L->H");
}

TEST_F(FormTranslationTest, GroupCaptionsArePadded)
{
  auto* plain = Make<QGroupBox>(&form, "GroupPlain");
  auto* padded = Make<QGroupBox>(&form, "GroupPadded");
  auto* radio = Make<platform::RadioGroup>(&form, "RGroupLevel");
  // Padding puts one blank on each side of a group caption, but does not double blanks that are
  // there already: "Port" and " Port " both end as " Port ".
  texts.texts = {{"FormTest/GroupPlain", "Port"},
                 {"FormTest/GroupPadded", " Port "},
                 {"FormTest/RGroupLevel", "Level"},
                 {"FormTest/RGroupLevel_Count", "2"},
                 {"FormTest/RGroupLevel_0", "Basic"},
                 {"FormTest/RGroupLevel_1", "Expert"}};
  radio->SetItems({"Základní", "Expert"});
  // The selection must survive the replacement of the items: index 1 is still selected once they
  // are in the other language.
  radio->SetItemIndex(1);
  translator.TranslateForm(&form);
  EXPECT_EQ(plain->title(), " Port ");
  EXPECT_EQ(padded->title(), " Port ");
  EXPECT_EQ(radio->title(), " Level ");
  EXPECT_EQ(radio->Items(), QStringList({"Basic", "Expert"}));
  EXPECT_EQ(radio->ItemIndex(), 1);

  // Without padding the table's text is used as it stands, so the blanks of the first pass
  // disappear.
  translator.Pad = 0;
  texts.texts["FormTest/GroupPlain"] = "Port";
  translator.TranslateForm(&form);
  EXPECT_EQ(plain->title(), "Port");
}

TEST_F(FormTranslationTest, ItemRulesFollowOptionsAndExceptions)
{
  auto* kept = Make<QComboBox>(&form, "ComboKept");
  kept->addItems({"jedna", "dvě"});
  auto* excepted = Make<QComboBox>(&form, "ComboBypassInputFrom1");
  excepted->addItems({"jedna", "dvě"});
  excepted->setCurrentIndex(1);
  auto* list = Make<QListWidget>(&form, "ListUnits");
  list->addItems({"a", "b"});
  auto* emptied = Make<QListWidget>(&form, "ListGone");
  emptied->addItems({"a"});
  auto* edit = Make<QLineEdit>(&form, "EditNumber");
  edit->setText("123");
  // _Count sets the number of items: the combo grows from two to three, and a count of 0 empties
  // ListGone once list boxes are translated. ListUnits has no count and is left alone.
  texts.texts = {{"FormTest/ComboKept_Count", "2"},         {"FormTest/ComboKept_0", "one"},
                 {"FormTest/ComboBypassInputFrom1_Count", "3"}, {"FormTest/ComboBypassInputFrom1_0", "one"},
                 {"FormTest/ComboBypassInputFrom1_1", "two"},   {"FormTest/ComboBypassInputFrom1_2", "three#4"},
                 {"FormTest/ListGone_Count", "0"},           {"FormTest/EditNumber", "456"}};
  // An exception reverses the rule for the components it names: with combo translation off only
  // this combo is translated, with it on only this one is passed over.
  translator.ExceptionList = {"FormTest.*ComboBypassInputFrom1"};
  translator.TranslateForm(&form);
  EXPECT_EQ(kept->itemText(0), "jedna"); // combo items only with vzl_tComboBox
  EXPECT_EQ(excepted->count(), 3);
  EXPECT_EQ(excepted->itemText(1), "two");
  EXPECT_EQ(excepted->currentIndex(), 1);
  EXPECT_EQ(emptied->count(), 1); // list boxes only with vzl_tListBox
  EXPECT_EQ(edit->text(), "123"); // edit boxes keep their text without vzl_tEdit

  // The second pass works on the results of the first, so the excepted combo already holds its
  // translated items.
  translator.Translate |= vzl_tComboBox | vzl_tEdit | vzl_tListBox;
  translator.TranslateForm(&form);
  EXPECT_EQ(kept->itemText(0), "one");
  EXPECT_EQ(kept->itemText(1), "dvě"); // an item without its key keeps its text
  EXPECT_EQ(excepted->count(), 3);     // the exception now keeps the items
  EXPECT_EQ(edit->text(), "456");
  EXPECT_EQ(list->count(), 2); // no "_Count": left as designed
  EXPECT_EQ(emptied->count(), 0);
}

TEST_F(FormTranslationTest, LanguageComboKeepsItsItems)
{
  auto* combo = Make<QComboBox>(&form, "ComboLanguage");
  combo->addItems({"Čeština", "English"});
  // Keeps the list of languages out of the translation even with vzl_tComboBox set; otherwise the
  // entries below would cut it down to the single item "x".
  translator.LangCombo = combo;
  translator.Translate |= vzl_tComboBox;
  texts.texts = {{"FormTest/ComboLanguage_Count", "1"}, {"FormTest/ComboLanguage_0", "x"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(combo->count(), 2);
}

TEST_F(FormTranslationTest, FilterDescriptionsTranslateAndMasksComeFromTheForm)
{
  auto* dialog = new platform::FileDialog(platform::FileDialog::Kind::Open, &form);
  dialog->setObjectName("OpenDialogXml");
  // Descriptions and masks alternate, separated by bars.
  dialog->Filter = "Soubory XML|*.xml|Všechny soubory|*.*";
  // The mask places are empty here and are filled from the form, so a translation cannot change
  // which files the dialog offers.
  texts.texts = {{"FormTest/OpenDialogXml_Filter", "XML files||All files|"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(dialog->Filter, "XML files|*.xml|All files|*.*");
  // Qt expects each pair as one entry with the mask in brackets, and entries joined by two
  // semicolons.
  EXPECT_EQ(dialog->QtFilter(), "XML files (*.xml);;All files (*.*)");

  // A numbered key replaces one description by its position. "All files" is left from the pass
  // before, as it has no entry now.
  texts.texts = {{"FormTest/OpenDialogXml_Filter_0", "Configurations"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(dialog->Filter, "Configurations|*.xml|All files|*.*");
}

TEST_F(FormTranslationTest, ListViewColumnsAndRichText)
{
  auto* tree = Make<QTreeWidget>(&form, "ListViewPorts");
  tree->setHeaderLabels({"Port", "Stav"});
  auto* rich = Make<QTextEdit>(&form, "RichAbout");
  // Columns are numbered from 0. Port has no entry and keeps its caption, while _1 translates the
  // second column.
  texts.texts = {{"FormTest/ListViewPorts_1", "State"},
                 {"FormTest/RichAbout_Count", "2"},
                 {"FormTest/RichAbout_0", "<b>Bold</b> &amp; plain"},
                 {"FormTest/RichAbout_1", "<U>under</u>&nbsp;"}};
  // With these flags the numbered texts become the lines of the box, and their tags and entities
  // turn into formatting and characters.
  translator.Translate |= vzl_tRichEdit | vzl_t_RichHTML;
  translator.TranslateForm(&form);
  EXPECT_EQ(tree->headerItem()->text(0), "Port");
  EXPECT_EQ(tree->headerItem()->text(1), "State");
  EXPECT_EQ(rich->toPlainText(), "Bold & plain\nunder");
  QTextCursor c(rich->document());
  // charFormat() describes the character before the cursor: 2 is after the "o" of "Bold", 8 after
  // the "p" of "plain", and 16 after the "d" of "under", with the line break counted as one
  // character.
  c.setPosition(2);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  c.setPosition(8);
  EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
  c.setPosition(16);
  EXPECT_TRUE(c.charFormat().fontUnderline());
}

TEST_F(FormTranslationTest, VirtualTreeColumnsTakeCaptionsAndHintsByPosition)
{
  auto* tree = Make<platform::VirtualStringTree>(&form, "VSTValues");
  for (const char* caption : {"Order", "Terminal", "="}) tree->AddColumn(caption, 50);
  // Column 2 has no entries at all, so both its caption and this hint must come through unchanged.
  tree->SetColumnHint(2, "equals");
  // Captions and hints are looked up separately: column 1 gets a hint but keeps its caption,
  // column 0 only a new caption.
  texts.texts = {{"FormTest/VSTValues_0", "Poradi"}, {"FormTest/VSTValues_Hint_1", "Svorka"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(tree->ColumnText(0), "Poradi");
  EXPECT_EQ(tree->ColumnText(1), "Terminal") << "a missing entry keeps the caption";
  EXPECT_EQ(tree->ColumnHint(1), "Svorka");
  EXPECT_EQ(tree->ColumnText(2), "=");
  EXPECT_EQ(tree->ColumnHint(2), "equals");
}

TEST_F(FormTranslationTest, FramesCreatedLaterAreTranslatedByTheEventLoop)
{
  texts.texts = {{"FormTest/LabelPage", "Page"}};
  translator.TranslateForm(&form);
  // A new frame only joins a waiting list, since its name and children are set after its
  // constructor. Its label is therefore still empty until events are processed.
  auto* frame = new Frame(&form);
  frame->setObjectName("FramePage");
  auto* label = Make<QLabel>(frame, "LabelPage");
  // Belongs to no form and so has no section to look in: its label stays empty although the key
  // matches. Without a parent it must also be deleted by hand.
  auto* orphan = new Frame;
  auto* orphanLabel = Make<QLabel>(orphan, "LabelPage");
  auto* gone = new Frame(&form);
  delete gone; // waiting entries must not outlive their frames
  EXPECT_EQ(label->text(), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(label->text(), "Page");
  EXPECT_EQ(orphanLabel->text(), "");
  delete orphan;
}

TEST_F(FormTranslationTest, TabPagesMenusAndActions)
{
  auto* tabs = Make<QTabWidget>(&form, "PageControl");
  // Made without a parent because addTab() hands the page over to the tab widget.
  auto* page = Make<QWidget>(nullptr, "TabPort");
  tabs->addTab(page, "Port");
  auto* menu = Make<QMenu>(&form, "MenuFile");
  menu->setTitle("Soubor");
  auto* open = new QAction("Otevřít", &form);
  open->setObjectName("MenuOpen");
  menu->addAction(open);
  // A tab takes its text from the object name of its page, not from its position. Widgets show a
  // _Hint as a tool tip, while an action gets it as its status tip.
  texts.texts = {{"FormTest/TabPort", "Serial port"},
                 {"FormTest/TabPort_Hint", "Port settings"},
                 {"FormTest/MenuFile", "File"},
                 {"FormTest/MenuOpen", "Open"},
                 {"FormTest/MenuOpen_Hint", "Opens a configuration"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(tabs->tabText(0), "Serial port");
  EXPECT_EQ(page->toolTip(), "Port settings");
  EXPECT_EQ(menu->title(), "File");
  EXPECT_EQ(open->text(), "Open");
  EXPECT_EQ(open->statusTip(), "Opens a configuration");
}

TEST_F(FormTranslationTest, AFailingEntryDoesNotStopTheOtherNewFrames)
{
  kxtest::DebugNoteCounter notes;
  texts.texts = {{"FormTest/LabelA", "A"}, {"FormTest/LabelB", "B"}};
  std::vector<std::string> sections;
  // The handler runs after a component has received its text, so LabelA still reads "A" although
  // its call throws. The event loop's pass turns the exception into a note and goes on with the
  // second frame.
  translator.OnTranslated.Set(this, [&](QObject* c, const std::string& section) {
    if (c->objectName() == "LabelA") throw std::runtime_error("broken handler");
    sections.push_back(section);
  });
  auto* first = new Frame(&form);
  auto* a = Make<QLabel>(first, "LabelA");
  auto* second = new Frame(&form);
  auto* b = Make<QLabel>(second, "LabelB");
  QCoreApplication::processEvents();
  EXPECT_EQ(a->text(), "A");
  EXPECT_EQ(b->text(), "B");
  EXPECT_EQ(notes.notes.size(), 1u);
  // The first frame is not counted, as the exception ended its translation before its own call.
  EXPECT_EQ(std::count(sections.begin(), sections.end(), "FormTest"), 2); // label B and its frame
  // A direct translation lets the exception pass.
  EXPECT_THROW(translator.TranslateForm(&form), std::runtime_error);
}

TEST_F(FormTranslationTest, NothingWithoutCurrentLanguage)
{
  auto* label = Make<QLabel>(&form, "LabelName");
  texts.texts = {{"FormTest/LabelName", "Name"}};
  // The entry exists, so the label can stay empty only because no language is current.
  texts.current = false;
  translator.TranslateForm(&form);
  EXPECT_EQ(label->text(), "");
}

TEST_F(FormTranslationTest, CheckControlTrayIconAndTitleButtonFollowTheLanguage)
{
  auto* check = Make<TIACheckControl>(&form, "CheckSms");
  // The blanks around the designed caption must not find their way into the translated one.
  check->SetText("  Posílat SMS ");
  check->setToolTip("Tip");
  auto* tray = new VZelTrayIcon(&form);
  tray->setObjectName("TrayIcon1");
  tray->SetHint("KX Init");
  auto* title = new VZelTitleButton(&form);
  title->setObjectName("TitleButton1");
  // The tray icon and the title button have only a hint to translate, so they have no entry under
  // their plain names.
  texts.texts = {{"FormTest/CheckSms", "Send SMS"},
                 {"FormTest/CheckSms_Hint", "Sends a message"},
                 {"FormTest/TrayIcon1_Hint", "KX Init (English)"},
                 {"FormTest/TitleButton1_Hint", "To the tray"}};
  translator.TranslateForm(&form);
  EXPECT_EQ(check->Text(), "Send SMS");
  EXPECT_EQ(check->toolTip(), "Sends a message");
  EXPECT_EQ(tray->Hint(), "KX Init (English)");
  // The tip actually displayed must change along with the stored hint.
  EXPECT_EQ(tray->TipText(), "KX Init (English)");
  EXPECT_EQ(title->Hint, "To the tray");

  // Another language: translated again; a text the language lacks keeps its current words.
  texts.texts = {{"FormTest/CheckSms", "Skicka SMS"}, {"FormTest/TitleButton1_Hint", "Till facket"}};
  // Components are matched by object name, not by their former words, so a form that is already
  // translated can change language again. The tray icon keeps its English hint rather than going
  // back to the designed "KX Init".
  translator.TranslateForm(&form);
  EXPECT_EQ(check->Text(), "Skicka SMS");
  EXPECT_EQ(tray->Hint(), "KX Init (English)");
  EXPECT_EQ(title->Hint, "Till facket");
  // A component without a caption gives nullopt, which is not the same as an empty caption.
  EXPECT_EQ(VZelFormTranslator::GetComponentText(tray), std::nullopt);
}

} // namespace
