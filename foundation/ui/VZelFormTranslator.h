#pragma once
#include "platform/Event.h"

#include <QComboBox>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

class QTextEdit;
class QWidget;

// Which optional translations run (bits of the set `Translate`).
enum VZelLanguage_TranslateX : unsigned {
  vzl_tComboBox = 1u << 0,
  vzl_tMemo = 1u << 1,
  vzl_tRichEdit = 1u << 2,
  vzl_tEdit = 1u << 3,
  vzl_tListBox = 1u << 4,
  vzl_t_Charset = 1u << 5,
  vzl_t_FixMenus = 1u << 6,
  vzl_t_RichHTML = 1u << 7,
};
// Which group captions get a blank at each end (bits of the set `Pad`).
enum VZelLanguage_PadX : unsigned { vzl_pGroupBox = 1u << 0, vzl_pRadioGroup = 1u << 1 };

// What translating forms needs of the language component. Texts are 8-bit in the current
// language's code page, stored texts as the language holds them (UTF-8).
class VZelLanguageTexts {
public:
  virtual ~VZelLanguageTexts() = default;
  virtual bool HasCurrentLanguage() const = 0;
  // "." + AllFormsSuffix, or empty.
  virtual std::string FormSuffix() const = 0;
  virtual std::string GetTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                                int index) = 0;
  virtual std::string GetStoredTextEx(const std::string& section, const std::string& key,
                                      const std::string& defaultText, int index) = 0;
};

// Puts the current language's texts into forms, frames and their components: captions, hints,
// list items, list-view columns and file-dialog filters, looked up by section (the form's name and
// suffix) and component name. Forms and frames created later are translated once the event loop
// runs after their construction.
class VZelFormTranslator : public QObject {
  Q_OBJECT
public:
  explicit VZelFormTranslator(VZelLanguageTexts& texts, QObject* owner = nullptr);
  // The property naming the design control whose texts an unnamed clone takes.
  static constexpr const char* kTranslateAs = "TranslateAs";
  // Gives `clone` the texts of `templ` now and at every later translation.
  static void TranslateAsTemplate(QObject* clone, const QObject* templ);
  ~VZelFormTranslator() override;

  unsigned Translate = vzl_t_Charset;
  unsigned Pad = vzl_pGroupBox | vzl_pRadioGroup;
  // Wildcard patterns of Section + "." + component name whose class rule is inverted.
  std::vector<std::string> ExceptionList;
  // The language controls keep their texts and items.
  QPointer<QComboBox> LangCombo;
  QPointer<QMenu> LangMenu;

  // After each translated component, with the section used.
  platform::Event<void(QObject* component, const std::string& section)> OnTranslated;

  // One form or frame, or every form of the application for nullptr. Nothing without a current
  // language. Exceptions pass to the caller.
  void TranslateForm(QWidget* control);
  // One component and everything it owns, with the texts of `section`.
  void TranslateComponent(const std::string& section, QObject* component);

  // The translatable text and hint of a component by its class (8-bit); nullopt when it has none.
  static std::optional<std::string> GetComponentText(QObject* component);
  static void SetComponentText(QObject* component, const std::string& text);
  static std::optional<std::string> GetComponentHint(QObject* component);
  static void SetComponentHint(QObject* component, const std::string& text);
  // Shows a text with <B>, <I>, <U> markup and the entities &amp; &lt; &gt; in a rich-text edit.
  static void SetRichHtmlText(QTextEdit* edit, const std::string& text);

private:
  void Walk(const std::string& prefix, QObject* c, bool isStart);
  bool IsLanguageControl(QObject* c) const;
  bool IsExcepted(const std::string& section, const std::string& name) const;
  void TranslateItems(const std::string& section, QObject* c, bool excepted);
  std::vector<std::string> ItemTexts(const std::string& section, const std::string& name,
                                     const std::vector<std::string>& current, bool& present);
  void TranslateFilter(const std::string& section, QObject* dialog);
  void Enqueue(QWidget* formOrFrame);
  void TranslateWaiting();

  VZelLanguageTexts& texts_;
  std::vector<QPointer<QWidget>> waiting_;
  bool posted_ = false;
};
