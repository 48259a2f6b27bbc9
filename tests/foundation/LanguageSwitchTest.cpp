/*
 * Switches the language of a small real form and checks what follows: widget texts, number and
 * date formats, the code page, and the combo and menu that offer the languages. The fixture writes
 * two language files whose [FormLang] texts join the built-in languages, then builds a form whose
 * object names match their keys. Start must come first in each test, because it loads the
 * languages and selects one. Formats and code page are shared by the whole process, so the fixture
 * saves them before any language is active and restores them afterwards.
 */
#include "NamedWidget.h"
#include "foundation/NumberText.h"
#include "foundation/RegistrySettingsStore.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/VZelLanguageForms.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "support/TempSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using platform::Form;
using platform::Frame;

const std::string kLngBom = "\xEF\xBB\xBF";

// The texts of the test form, merged into the built-in Czech and English languages.
const std::string kCzechForm = kLngBom +
                               "[General]\r\nLanguageId=\"0x0405\"\r\n"
                               "[FormLang]\r\nFormLang=\"Nastaven\xC3\xAD\"\r\nLabelPort=\"Port:\"\r\n"
                               "ButtonClose=\"Zav\xC5\x99\xC3\xADt\"\r\nGroupLine=\"Linka\"\r\n"
                               "ComboParity_Count=\"2\"\r\nComboParity_0=\"\xC5\xBD\xC3\xA1" "dn\xC3\xA1\"\r\n"
                               "ComboParity_1=\"Sud\xC3\xA1\"\r\nListViewPorts_0=\"N\xC3\xA1zev\"\r\n"
                               "ListViewPorts_1=\"Stav\"\r\nOpenDialogCfg_Filter=\"Konfigurace||V\xC5\xA1" "e|\"\r\n"
                               "LabelPage=\"Str\xC3\xA1nka\"\r\n";
// A suffix on the object name picks the part of a widget: _Hint is the tool tip, a number is an
// item or a column, and _Filter is the dialog's file filter. The empty fields in the filter stand
// where the form's own patterns go.
const std::string kEnglishForm = kLngBom +
                                 "[General]\r\nLanguageId=\"0x0809\"\r\n"
                                 "[FormLang]\r\nFormLang=\"Settings\"\r\nLabelPort=\"Port:\"\r\nButtonClose=\"Close\"\r\n"
                                 "ButtonClose_Hint=\"Closes the window\"\r\nGroupLine=\"Line\"\r\n"
                                 "ComboParity_Count=\"2\"\r\nComboParity_0=\"None\"\r\nComboParity_1=\"Even\"\r\n"
                                 "ListViewPorts_0=\"Name\"\r\nListViewPorts_1=\"State\"\r\n"
                                 "OpenDialogCfg_Filter=\"Configurations||All|\"\r\nLabelPage=\"Page\"\r\n";
// Not written by the fixture: the rescan test adds it later, as a language that appears while the
// program runs.
const std::string kGerman =
    kLngBom + "[General]\r\nLanguageId=\"0x0407\"\r\nLanguageName=\"Deutsch\"\r\nLanguageCharset=\"ANSI\"\r\n";

using kxtest::Make;

class LanguageSwitchTest : public ::testing::Test {
protected:
  LanguageSwitchTest()
  {
    // The files have to be in the directory before Start reads it.
    WriteFile("CzechForm.lng", kCzechForm);
    WriteFile("EnglishForm.lng", kEnglishForm);
    language.CfgDirectory = dir.path().toStdString();
    language.SetSettingsStore(&store);
    language.SetUserDefaultLanguageId(0x0405);
    language.StartupLanguages = VZelLanguage::BuiltInLanguages();
    language.StartupAnyLanguages = VZelLanguage::BuiltInFallbacks();
    forms.Translator().ExceptionList = {"FormLang.*ComboParity"};
    forms.SetLangCombo(&combo);
    forms.SetLangMenu(&menu);
    // Taken before any test calls Start, so these are the values from before the language changes.
    oldFormat = ZelFormatSettings();
    oldLocaleFormats = ZelLocaleFormats();
    oldCodePage = platform::UiCodePage();
    BuildForm();
  }
  ~LanguageSwitchTest() override
  {
    // The combo is declared after forms and is therefore destroyed first; it is detached here
    // while both still exist.
    forms.SetLangCombo(nullptr);
    SetZelFormatSettings(oldFormat);
    SetZelLocaleFormats(oldLocaleFormats);
    platform::SetUiCodePage(oldCodePage);
  }

  void WriteFile(const char* name, const std::string& bytes)
  {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    // ASSERT_TRUE returns from the function it stands in, which must be void. It leaves only
    // WriteFile, so the constructor goes on after a failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
  }

  void BuildForm()
  {
    // The object name is what ties the form to the section [FormLang], and each child's name to
    // its key.
    form.setObjectName("FormLang");
    label = Make<QLabel>(&form, "LabelPort");
    button = Make<QPushButton>(&form, "ButtonClose");
    group = Make<QGroupBox>(&form, "GroupLine");
    parity = Make<QComboBox>(&form, "ComboParity");
    parity->addItems({"x", "y"});
    // The second item is chosen so that a test can see the selection survive when the item texts
    // are replaced.
    parity->setCurrentIndex(1);
    ports = Make<QTreeWidget>(&form, "ListViewPorts");
    ports->setHeaderLabels({"a", "b"});
    dialog = new platform::FileDialog(platform::FileDialog::Kind::Open, &form);
    dialog->setObjectName("OpenDialogCfg");
    // Descriptions and patterns alternate. Translation replaces "cfg" and "all" but has to keep
    // "*.xml" and "*.*", or the dialog would filter the wrong files.
    dialog->Filter = "cfg|*.xml|all|*.*";
  }

  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (int i = 0; i < language.LanguageCount(); ++i) names.push_back(language.Language(i)->Name);
    return names;
  }

  // Declared first, so it is set up before the settings store and the language objects, and taken
  // down after them.
  kxtest::TempSettings settings;
  RegistrySettingsStore store;
  QTemporaryDir dir;
  VZelLanguage language;
  VZelLanguageForms forms{language};
  QComboBox combo;
  QMenu menu;
  Form form;
  QLabel* label = nullptr;
  QPushButton* button = nullptr;
  QGroupBox* group = nullptr;
  QComboBox* parity = nullptr;
  QTreeWidget* ports = nullptr;
  platform::FileDialog* dialog = nullptr;
  TZelFormatSettings oldFormat;
  TZelLocaleFormats oldLocaleFormats;
  int oldCodePage = 0;
};

TEST_F(LanguageSwitchTest, OrderForCzechUserAndSwitchingThroughTheCombo)
{
  language.Start();
  // The literal is split after \x8C because a hexadecimal escape takes in every hex digit that
  // follows, and the "e" is one.
  EXPECT_EQ(Names(), (std::vector<std::string>{"\xC4\x8C" "e\xC5\xA1tina", "English", "Svenska"}));
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.itemText(0), QString::fromUtf8("Čeština"));
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Nastavení"));
  EXPECT_EQ(button->text(), QString::fromUtf8("Zavřít"));
  // The group box title gets a blank on each side of the translated text.
  EXPECT_EQ(group->title(), " Linka ");
  EXPECT_EQ(parity->itemText(0), QString::fromUtf8("Žádná"));
  EXPECT_EQ(ports->headerItem()->text(0), QString::fromUtf8("Název"));
  EXPECT_EQ(dialog->Filter, QString::fromUtf8("Konfigurace|*.xml|Vše|*.*"));
  // 125 with one decimal is twelve and a half; the comma comes from the Czech formats that the
  // switch installed, not from the call.
  EXPECT_EQ(ScaledIntToText(125, 1), "12,5");

  // Choosing an entry in the combo is enough to switch the language; no method of the language
  // object is called here.
  combo.setCurrentIndex(1);
  EXPECT_EQ(language.GetLanguageId(), 0x0809);
  EXPECT_EQ(ScaledIntToText(125, 1), "12.5");
  EXPECT_EQ(platform::UiCodePage(), 1252);
  EXPECT_EQ(form.windowTitle(), "Settings");
  EXPECT_EQ(label->text(), "Port:");
  EXPECT_EQ(button->text(), "Close");
  EXPECT_EQ(button->toolTip(), "Closes the window");
  EXPECT_EQ(group->title(), " Line ");
  EXPECT_EQ(parity->itemText(1), "Even");
  EXPECT_EQ(parity->currentIndex(), 1);
  EXPECT_EQ(ports->headerItem()->text(1), "State");
  EXPECT_EQ(dialog->Filter, "Configurations|*.xml|All|*.*");
  EXPECT_EQ(combo.itemText(0), QString::fromUtf8("Čeština")); // language names stay
  ASSERT_EQ(menu.actions().size(), 3);
  // Menu entries stand in the same order as those of the combo, and just the active one is
  // checked.
  EXPECT_TRUE(menu.actions()[1]->isChecked());
  EXPECT_FALSE(menu.actions()[0]->isChecked());

  // A frame built on the open form after the switch gets the English texts once the loop runs.
  auto* frame = new Frame(&form);
  frame->setObjectName("FramePage");
  auto* page = Make<QLabel>(frame, "LabelPage");
  QCoreApplication::processEvents();
  EXPECT_EQ(page->text(), "Page");

  // Going back through the menu has to move the combo as well. The frame added after the first
  // switch now takes part, so its label turns Czech together with the rest.
  menu.actions()[0]->trigger();
  EXPECT_EQ(language.GetLanguageId(), 0x0405);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(ScaledIntToText(125, 1), "12,5");
  EXPECT_EQ(page->text(), QString::fromUtf8("Stránka"));
  EXPECT_EQ(platform::UiCodePage(), 1250);
}

TEST_F(LanguageSwitchTest, RescanKeepsTheActiveLanguage)
{
  language.Start();
  language.SelectLanguageByName("svenska"); // letter case ignored
  ASSERT_EQ(language.GetLanguageId(), 0x041D);
  WriteFile("German.lng", kGerman);
  forms.ScanLanguageFiles(true);
  // The new language lands ahead of Svenska, whose index moves from 2 to 3. The combo's current
  // index must follow the active language and not keep its old number.
  EXPECT_EQ(Names(), (std::vector<std::string>{"\xC4\x8C" "e\xC5\xA1tina", "English", "Deutsch", "Svenska"}));
  EXPECT_EQ(language.GetLanguageId(), 0x041D);
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.currentIndex(), 3);
}

TEST_F(LanguageSwitchTest, ChosenLanguageIsStoredAndSelectedAtTheNextStart)
{
  VZelAppInfo app;
  app.SetAppName("KX Init");
  language.Start();
  language.SelectLanguageByName("English");
  forms.StoreLanguage(app);
  EXPECT_EQ(app.ReadString("Options\\General", "Language", ""), "English");

  // Moves away from the stored language, so that selecting it again is a real change and is
  // counted once.
  language.SelectLanguageByName("Svenska");
  int changes = 0;
  language.OnChangeLanguage.Set(this, [&] { ++changes; });
  forms.SelectStoredLanguage(app);
  EXPECT_EQ(language.GetLanguageId(), 0x0809);
  EXPECT_EQ(changes, 1);
  // A wrong title is put in by hand; it can only read "Settings" again if the form was translated
  // although the language did not change.
  form.setWindowTitle("x");
  forms.SelectStoredLanguage(app); // already current: the forms are translated again
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(form.windowTitle(), "Settings");
}

// The chosen language comes back at the next start whichever language that start begins in, also
// from a settings file of an earlier version (the name in code page 1250, or as 1252 spelt it).
TEST_F(LanguageSwitchTest, TheChosenLanguageSurvivesARestartUnderEveryLanguage)
{
  VZelAppInfo app;
  app.SetAppName("KX Init");
  language.Start();
  const struct {
    const char* nameUtf8;
    int id;
  } languages[] = {{"\xC4\x8C" "e\xC5\xA1tina", 0x0405}, {"Svenska", 0x041D}, {"English", 0x0809}};
  const auto select = [&](const char* nameUtf8) {
    // The name is converted on each call because the active code page changes with the language: Č
    // is a single byte in code page 1250 but has no place in 1252.
    language.SelectLanguageByName(platform::Utf8ToUi(nameUtf8));
    return language.GetLanguageId();
  };
  // Runs all nine pairs of chosen and starting language, including those where both are the same.
  for (const auto& chosen : languages)
    for (const auto& start : languages) {
      ASSERT_EQ(select(chosen.nameUtf8), chosen.id);
      forms.StoreLanguage(app);
      ASSERT_EQ(select(start.nameUtf8), start.id);
      forms.SelectStoredLanguage(app);
      EXPECT_EQ(language.GetLanguageId(), chosen.id) << chosen.nameUtf8 << " under " << start.nameUtf8;
    }
  const QString file = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  // Byte 0xC8 is Č in code page 1250 but È in 1252, which gives the first spelling. In the second
  // the letter was lost to "?". Both must still lead to Czech.
  for (const QString& old : {QString::fromUtf8("\xC3\x88" "e\xC5\xA1tina"), QString::fromUtf8("?e\xC5\xA1tina")})
    for (const auto& start : languages) {
      // Removes what the previous round stored, so that the old spelling is the only setting in
      // the file.
      QFile::remove(file);
      {
        // The inner block ends the life of this object, whose destructor writes the file before
        // the stored language is read.
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue("Options/General/Language", old);
      }
      ASSERT_EQ(select(start.nameUtf8), start.id);
      forms.SelectStoredLanguage(app);
      EXPECT_EQ(language.GetLanguageId(), 0x0405) << old.toStdString() << " under " << start.nameUtf8;
    }
}

// What activating a language installs from its locale data, as 8-bit text of its code page.
struct ActivatedFormats {
  const char* language;
  char decimal, thousand, date, time, list;
  const char* currency;
  int currencyFormat, negativeCurrency, currencyDecimals;
  const char* shortDate;
  const char* longDate;
  const char* am;
  const char* pm;
  const char* shortTime;
  const char* longTime;
  const char* january;
  const char* shortDecember;
  const char* sunday;
  const char* shortMonday;
};

TEST_F(LanguageSwitchTest, ActivationInstallsTheFormatsOfTheLanguagesLocale)
{
  // Bytes above 0x7F belong to the code page of the row's language: \xE8 is č in 1250, \xF6 is ö
  // in 1252. The thousand separator \xA0 is a no-break space, not an ordinary one. In the Swedish
  // long date the quotes mark "den " as literal text, so its "d" is not read as a day.
  const ActivatedFormats cases[] = {
      {"\xC4\x8C" "e\xC5\xA1tina", ',', '\xA0', '.', ':', ';', "K\xE8", 3, 8, 2, "d.M.yyyy", "d. MMMM yyyy", "dop.", "odp.",
       "h:mm", "h:mm:ss", "leden", "XII", "ned\xECle", "po"},
      {"English", '.', ',', '/', ':', ',', "\xA3", 0, 1, 2, "dd/MM/yyyy", "dd MMMM yyyy", "AM", "PM", "hh:mm", "hh:mm:ss",
       "January", "Dec", "Sunday", "Mon"},
      {"Svenska", ',', '\xA0', '-', ':', ';', "kr", 3, 8, 2, "yyyy-MM-dd", "'den 'd MMMM yyyy", "fm", "em", "hh:mm",
       "hh:mm:ss", "januari", "dec", "s\xF6ndag", "m\xE5n"},
  };
  language.Start();
  // The rows share one language object, so each row also shows that the values of the language
  // before it were replaced.
  for (const ActivatedFormats& c : cases) {
    SCOPED_TRACE(c.language);
    language.SelectLanguageByName(c.language);
    // The decimal, date and time separators are kept in one structure and the remaining formats in
    // another; activation has to fill both.
    const TZelFormatSettings separators = ZelFormatSettings();
    EXPECT_EQ(separators.DecimalSeparator, c.decimal);
    EXPECT_EQ(separators.DateSeparator, c.date);
    EXPECT_EQ(separators.TimeSeparator, c.time);
    const TZelLocaleFormats f = ZelLocaleFormats();
    EXPECT_EQ(f.ThousandSeparator, c.thousand);
    EXPECT_EQ(f.ListSeparator, c.list);
    EXPECT_EQ(f.CurrencyString, c.currency);
    EXPECT_EQ(f.CurrencyFormat, c.currencyFormat);
    EXPECT_EQ(f.NegCurrFormat, c.negativeCurrency);
    EXPECT_EQ(f.CurrencyDecimals, c.currencyDecimals);
    EXPECT_EQ(f.ShortDateFormat, c.shortDate);
    EXPECT_EQ(f.LongDateFormat, c.longDate);
    EXPECT_EQ(f.TimeAMString, c.am);
    EXPECT_EQ(f.TimePMString, c.pm);
    EXPECT_EQ(f.ShortTimeFormat, c.shortTime);
    EXPECT_EQ(f.LongTimeFormat, c.longTime);
    // Names count from zero: months begin with January, so December is 11, and days begin with
    // Sunday, so Monday is 1.
    EXPECT_EQ(f.LongMonthNames[0], c.january);
    EXPECT_EQ(f.ShortMonthNames[11], c.shortDecember);
    EXPECT_EQ(f.LongDayNames[0], c.sunday);
    EXPECT_EQ(f.ShortDayNames[1], c.shortMonday);
  }
}

} // namespace
