#pragma once
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelFormTranslator.h"

#include <QComboBox>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>

class VZelAppInfo;

// The window side of a language component: translates the forms when a language becomes current,
// shows the language list in a combo box and a menu that switch the language, and sets the code
// page and the format settings (decimal, date and time separators) of the active language.
// It installs itself as the component's user interface for its lifetime.
class VZelLanguageForms : public QObject, public VZelLanguageUi {
  Q_OBJECT
public:
  explicit VZelLanguageForms(VZelLanguage& language, QObject* owner = nullptr);
  ~VZelLanguageForms() override;

  VZelLanguage& Language() { return *language_; }
  // Translate, Pad, ExceptionList and OnTranslated live on the translator.
  VZelFormTranslator& Translator() { return *translator_; }
  void TranslateForm(QWidget* control) { translator_->TranslateForm(control); }

  // Fills the combo box with the languages and lets it switch them; nullptr detaches the present one.
  void SetLangCombo(QComboBox* combo);
  void SetLangMenu(QMenu* menu);

  // Scans the language files again; the current language stays the one that was active, wherever the
  // new order puts it.
  void ScanLanguageFiles(bool refill);

  // The language chosen earlier ("Options\General", "Language"; the machine's value, overridden by
  // the user's): selects it by name, or translates all forms again when it is already current.
  void SelectStoredLanguage(const VZelAppInfo& app);
  // Remembers the current language's name for the next start.
  void StoreLanguage(const VZelAppInfo& app) const;

  void ShowLanguages(VZelLanguage& language, bool refill) override;
  void ApplyLocale(VZelLanguage& language, int lcid) override;
  void TranslateAllForms(VZelLanguage& language) override;

private:
  class Texts;
  void FillCombo();
  void FillMenu();
  void Choose(int index);

  QPointer<VZelLanguage> language_;
  std::unique_ptr<Texts> texts_;
  std::unique_ptr<VZelFormTranslator> translator_;
  QPointer<QComboBox> combo_;
  QPointer<QMenu> menu_;
  QMetaObject::Connection comboChanged_;
};
