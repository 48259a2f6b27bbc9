#pragma once
#include "foundation/LanguageLines.h"
#include "platform/Event.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class SettingsStore;
class VZelLanguage;

// One language: a full language, a family fallback or the common fallback.
struct LanguageRecord {
  VZelLanguage* owner = nullptr;
  std::string Name; // UTF-8 when Utf8
  int Charset = 1;
  int LanguageId = -1;
  int IconIndex = -1;
  std::string IconBytes; // the icon file of "General"/"IconString", for the language list's images
  std::string FilePath;
  std::string FileName;
  bool IsUserDefault = false;
  bool FromFile = false;
  bool Utf8 = false;
  VZelLanguageLines Lines;
};

// What activating a language does beyond the texts: locale and format settings, translation of the
// forms, the language combo box and menu. The platform layer provides it; without one, activation
// only switches the texts.
class VZelLanguageUi {
public:
  virtual ~VZelLanguageUi() = default;
  virtual void ShowLanguages(VZelLanguage& language, bool refill) = 0;
  virtual void ApplyLocale(VZelLanguage& language, int lcid) = 0;
  virtual void TranslateAllForms(VZelLanguage& language) = 0;
};

// The language component: known languages, the current one, and every user-visible text by section
// and key with a Czech default. Texts are held as UTF-8; 8-bit results are in the code page of the
// current language (windows-1250 for Czech, windows-1252 for English and Swedish).
class VZelLanguage : public QObject {
  Q_OBJECT
public:
  explicit VZelLanguage(QObject* owner = nullptr);
  ~VZelLanguage() override;

  // The first instance alive; class-level conversions use its current language.
  static VZelLanguage* ProcessLanguage();

  // Loads the startup texts (the built-in files unless a caller replaced them), scans the language
  // files of CfgDirectory and activates the first language. Set the properties below first.
  void Start();

  // Text requests. 8-bit texts are in the current language's code page, wide ones UTF-16.
  std::string GetText(const std::string& section, const std::string& key, const std::string& defaultText);
  std::string GetTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                        int index = -1, int languageId = -1);
  std::string GetSuffixedText(const std::string& section, const std::string& key, const std::string& defaultText);
  std::string GetSuffixedTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                                int index = -1, int languageId = -1);
  std::u16string GetTextW(const std::string& section, const std::string& key, const std::u16string& defaultText);
  std::u16string GetTextWEx(const std::string& section, const std::string& key, const std::u16string& defaultText,
                            int index = -1, int languageId = -1);
  std::string GetUtf8Text(const std::string& section, const std::string& key, const std::string& defaultUtf8);
  std::string GetStoredText(const std::string& section, const std::string& key, const std::string& defaultText);
  std::string GetStoredItemText(const std::string& section, const std::string& key, const std::string& defaultText,
                                int index);
  // The lookup core: registry overrides, then the language with its fallbacks.
  std::string GetStoredTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                              int index = -1, int languageId = -1);
  std::string TranslateText(const std::string& text);

  // 8-bit <-> wide in the code page of a language (-1: the current language of ProcessLanguage()).
  static std::u16string StrToWide(const std::string& text, int languageId);
  static std::string WideToStr(const std::u16string& text, int languageId);
  static int CodePageOf(int languageId);
  // Locale data as UTF-8: the system's, else the language file's "General" key, else defaultText.
  static std::string GetLocaleText(int languageId, int lctype, const std::string& defaultText);

  std::string GetLanguageName() const;
  int GetLanguageId() const;
  LanguageRecord* FindLanguage(int languageId) const;

  // The language list.
  void ScanLanguageFiles(bool refill);
  void ActivateLanguage();
  void SelectLanguageByName(const std::string& name);
  int LanguageCount() const { return static_cast<int>(languages_.size()); }
  LanguageRecord* Language(int index) const;
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index) { current_ = index; }
  int FallbackCount() const { return static_cast<int>(fallbacks_.size()); }
  static bool CompareLanguages(const LanguageRecord& a, const LanguageRecord& b, int referenceCharset);
  static int CharsetRank(int charset, int referenceCharset);

  platform::Event<void()> OnChangingLanguage; // before the forms are translated
  platform::Event<void()> OnChangeLanguage;   // after
  // A lookup found its key in no language file and gave the caller's built-in text (tests watch it).
  platform::Event<void(const std::string& section, const std::string& key, const std::string& defaultText)>
      OnBuiltInText;

  // References between texts are followed this deep at most, so a loop ends with the default.
  static constexpr int kMaxReferenceDepth = 16;

  // Properties.
  std::string DefaultSection = "Texts";
  // Empty: the program's folder, then the user's data folder (whose files win).
  std::string CfgDirectory;
  std::vector<std::string> RuntimeDirs;
  std::string RegistryPath; // key of the text overrides in the settings store
  std::vector<std::string> StartupLanguages;    // whole files, full languages
  std::vector<std::string> StartupAnyLanguages; // whole files, fallbacks
  // When set, TranslateText gives UTF-8 (report writers producing UTF-8 documents).
  bool Utf8Output = false;
  std::string GetAllFormsSuffix() const { return allFormsSuffix_; }
  void SetAllFormsSuffix(const std::string& suffix);
  std::string FormSuffix() const { return allFormsSuffix_.empty() ? std::string() : "." + allFormsSuffix_; }

  void SetSettingsStore(SettingsStore* store) { settings_ = store; }
  void SetUi(VZelLanguageUi* ui) { ui_ = ui; }
  void SetUserDefaultLanguageId(int id) { userLanguageId_ = id; }
  int UserDefaultLanguageId() const { return userLanguageId_; }

  // The built-in language files carried in the program.
  static std::vector<std::string> BuiltInLanguages();
  static std::vector<std::string> BuiltInFallbacks();

private:
  std::string LookupInLanguage(const std::string& section, const std::string& key, const LanguageRecord& record,
                               int index, const std::string& defaultText, int depth) const;
  std::string StoredText(const std::string& section, const std::string& key, const std::string& defaultText,
                         int index, int languageId, int depth) const;
  bool LookupOverride(const std::string& section, const std::string& key, std::string& text) const;
  void RebuildOverrideViews();
  std::unique_ptr<LanguageRecord> RecordFromText(std::string text);
  void ReadFileInto(LanguageRecord& record, const std::string& path, bool replace);
  std::string DefaultName(const LanguageRecord& record) const;
  int CharsetOf(const LanguageRecord& record) const;
  LanguageRecord* FindFallback(int languageId) const;
  LanguageRecord* FindFull(int languageId) const;

  std::vector<std::unique_ptr<LanguageRecord>> languages_;
  std::vector<std::unique_ptr<LanguageRecord>> fallbacks_;
  int current_ = -1;
  std::vector<std::string> overrideViews_;
  std::string allFormsSuffix_;
  SettingsStore* settings_ = nullptr;
  VZelLanguageUi* ui_ = nullptr;
  int userLanguageId_;
};
