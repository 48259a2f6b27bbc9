/*
 * Joins a language component to the application's windows: the controls that switch the language,
 * and the locale settings that go with it. A pick in the combo box or the menu ends in Choose,
 * which sets and activates the language. The component reaches back through the interface
 * installed with SetUi to mark the current entry, apply the locale and translate the forms. The
 * translator in turn reads its texts from the component through the Texts adapter.
 */
#include "foundation/ui/VZelLanguageForms.h"

#include "platform/CodePage.h"
#include "foundation/LocaleFormats.h"
#include "foundation/ZelLocale.h"
#include "foundation/ZelUtils.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

namespace {

// Names are stored as UTF-8 or in the machine's ANSI code page, as the record's flag tells;
// reading one as the other would garble letters outside ASCII.
QString NameOf(const LanguageRecord& r)
{
  return r.Utf8 ? QString::fromUtf8(r.Name.data(), qsizetype(r.Name.size()))
                : QString::fromStdU16String(CodePageToWide(r.Name, kMachineAnsiCodePage));
}

// Empty or undecodable bytes give a null icon, so the entry still appears with its name alone.
QIcon IconOf(const LanguageRecord& r)
{
  QPixmap pixmap;
  if (r.IconBytes.empty() || !pixmap.loadFromData(reinterpret_cast<const uchar*>(r.IconBytes.data()),
                                                  uint(r.IconBytes.size())))
    return {};
  return QIcon(pixmap);
}

// Turns a std::exception into a debug note, because exceptions must not travel through Qt's signal
// delivery.
template <class F> void Guarded(const char* what, F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string(what) + ": " + e.what());
  }
}

} // namespace

// The language component as the translator sees it.
class VZelLanguageForms::Texts : public VZelLanguageTexts {
public:
  explicit Texts(VZelLanguage& language) : language_(language) {}
  // An index without a language record counts as no current language, and TranslateForm then does
  // nothing.
  bool HasCurrentLanguage() const override { return language_.Language(language_.CurrentIndex()) != nullptr; }
  std::string FormSuffix() const override { return language_.FormSuffix(); }
  std::string GetTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                        int index) override
  {
    return language_.GetTextEx(section, key, defaultText, index, -1);
  }
  std::string GetStoredTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                              int index) override
  {
    return language_.GetStoredTextEx(section, key, defaultText, index, -1);
  }

private:
  VZelLanguage& language_;
};

// translator_ keeps using *texts_, so texts_ is declared before it: it is built first and
// destroyed last.
VZelLanguageForms::VZelLanguageForms(VZelLanguage& language, QObject* owner)
    : QObject(owner), language_(&language), texts_(std::make_unique<Texts>(language)),
      translator_(std::make_unique<VZelFormTranslator>(*texts_))
{
  // Done last, because the component may call back from here on and those calls use translator_.
  language.SetUi(this);
}

VZelLanguageForms::~VZelLanguageForms()
{
  // The controls are emptied while this object is still whole; SetUi(nullptr) then keeps the
  // component from calling a destroyed object.
  SetLangCombo(nullptr);
  SetLangMenu(nullptr);
  if (language_) language_->SetUi(nullptr);
}

void VZelLanguageForms::SetLangCombo(QComboBox* combo)
{
  if (combo_ == combo) return;
  if (combo_) {
    // Disconnected before clearing, or emptying the list would send an index change into Choose.
    disconnect(comboChanged_);
    combo_->clear();
  }
  combo_ = combo;
  translator_->LangCombo = combo;
  if (!combo_) return;
  FillCombo();
  comboChanged_ = connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    Guarded("language change", [&] { Choose(index); });
  });
}

void VZelLanguageForms::SetLangMenu(QMenu* menu)
{
  if (menu_ == menu) return;
  if (menu_) menu_->clear();
  menu_ = menu;
  translator_->LangMenu = menu;
  if (menu_) FillMenu();
}

// Ignores -1, which a combo box reports when nothing is selected, and the language already
// current, which needs no new activation.
void VZelLanguageForms::Choose(int index)
{
  if (!language_ || index < 0 || index == language_->CurrentIndex()) return;
  language_->SetCurrentIndex(index);
  language_->ActivateLanguage();
}

void VZelLanguageForms::FillCombo()
{
  // The first item added to an empty combo box becomes current; unblocked, that signal would
  // switch to language 0.
  const QSignalBlocker quiet(combo_.data());
  combo_->clear();
  for (int i = 0; i < language_->LanguageCount(); ++i) {
    const LanguageRecord& r = *language_->Language(i);
    combo_->addItem(IconOf(r), NameOf(r), i);
  }
}

void VZelLanguageForms::FillMenu()
{
  menu_->clear();
  for (int i = 0; i < language_->LanguageCount(); ++i) {
    const LanguageRecord& r = *language_->Language(i);
    QAction* item = menu_->addAction(IconOf(r), NameOf(r));
    item->setCheckable(true);
    // ShowLanguages compares this index with the current one to place the check mark.
    item->setData(i);
    connect(item, &QAction::triggered, this, [this, i] { Guarded("language change", [&] { Choose(i); }); });
  }
}

void VZelLanguageForms::ShowLanguages(VZelLanguage& language, bool refill)
{
  const int current = language.CurrentIndex();
  if (combo_) {
    // A different count forces a refill even when none was asked for: with 4 entries and 5
    // languages, FillCombo runs.
    if (refill || combo_->count() != language.LanguageCount()) FillCombo();
    const QSignalBlocker quiet(combo_.data());
    combo_->setCurrentIndex(current);
    // The current language stands in bold in the list.
    for (int i = 0; i < combo_->count(); ++i) {
      // Written for each entry, so the previously current one loses its bold face.
      QFont font = combo_->font();
      font.setBold(i == current);
      combo_->setItemData(i, font, Qt::FontRole);
    }
  }
  if (menu_) {
    if (refill || menu_->actions().size() != language.LanguageCount()) FillMenu();
    for (QAction* item : menu_->actions()) item->setChecked(item->data().toInt() == current);
  }
}

void VZelLanguageForms::ApplyLocale(VZelLanguage& language, int lcid)
{
  const int codePage = VZelLanguage::CodePageOf(lcid);
  // If the code page is not available, the user interface keeps its present one, while the formats
  // below are still set.
  if (IsCodePageAvailable(codePage)) platform::SetUiCodePage(codePage);
  TZelFormatSettings separators = ZelFormatSettings();
  TZelLocaleFormats formats = ZelLocaleFormats();
  // Loads into local copies, so an exception here leaves the settings in force unchanged.
  LoadLocaleFormats(lcid, separators, formats);
  SetZelFormatSettings(separators);
  SetZelLocaleFormats(formats);
  zellocale::InstallQtTranslations(lcid);
  platform::SetDialogLocale(zellocale::QtLocaleOf(lcid));
  // The closure outlives this call; once the component is destroyed the QPointer is null and the
  // English text is used.
  QPointer<VZelLanguage> words(&language);
  platform::SetDialogWords([words](const char* key, const char* english) {
    const std::u16string fallback = QString::fromUtf8(english).toStdU16String();
    return QString::fromStdU16String(words ? words->GetTextW("FileDialogs", key, fallback) : fallback);
  });
}

void VZelLanguageForms::TranslateAllForms(VZelLanguage& language) { translator_->TranslateForm(nullptr); }

void VZelLanguageForms::ScanLanguageFiles(bool refill)
{
  language_->ScanLanguageFiles(refill);
  ShowLanguages(*language_, false);
}

void VZelLanguageForms::SelectStoredLanguage(const VZelAppInfo& app)
{
  const std::string current = language_->GetLanguageName();
  // The current name is the default, so with nothing stored both names match and the forms are
  // only translated.
  const std::string stored = app.ReadMachineOrUserString("Options\\General", "Language", current);
  if (stored != current) language_->SelectLanguageByName(stored);
  else translator_->TranslateForm(nullptr);
}

void VZelLanguageForms::StoreLanguage(const VZelAppInfo& app) const
{
  app.WriteString("Options\\General", "Language", language_->GetLanguageName());
}

#include "moc_VZelLanguageForms.cpp"
