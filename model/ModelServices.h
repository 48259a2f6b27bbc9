#pragma once
#include <cstdint>
#include <string>

class QIODevice;
class VSetting;
class VSettingTop;
class VConfigByteArray_EEPROMid_;
class VSettingVarByteArray;

// What the memory model needs of the main controller, the main window and the options dialog.
// The controller installs one set for the whole run (SetModelServices); any member may be missing
// early in start-up or in tools and tests, and the model then goes on without it.

// Colours in Windows order (0x00BBGGRR), as the controls expect them.
using TColor = uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clPurple = 0x800080;

// Win32 message-box flags the model uses.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONWARNING = 0x30;

// Text lookup of the main window's language component.
class ITextLookup {
public:
  virtual ~ITextLookup() = default;
  virtual std::string GetText(const std::string& section, const std::string& key, const std::string& def) = 0;
  // Section with "." and the device suffix appended (brand and device variants of texts).
  virtual std::string GetSuffixedText(const std::string& section, const std::string& key,
                                      const std::string& def) = 0;
};

class IMainWindow {
public:
  virtual ~IMainWindow() = default;
  // Marks the configuration saved or changed in the window caption.
  virtual void SetSaved(bool saved) = 0;
  // Whether the caption shows the configuration saved (no change mark).
  virtual bool IsSaved() const { return false; }
  // Whether the pages hold a configuration the program made new (a connect, File > New) rather than
  // one read from the device or loaded from a file: the window then says so.
  virtual void ShowPagesNew(bool) {}
  // LabelID and LabelVersion: caption and hint carry the same text.
  virtual void ShowDeviceIdentity(const std::string& deviceName, const std::string& version) = 0;
  // LabelMemLenTotal, LabelMemLenCfg, LabelMemLenFree (with the free label's font colour).
  virtual void ShowMemorySizes(const std::string& total, const std::string& used, const std::string& free,
                               TColor freeColour) = 0;
  // The Write button: parent font when the layout succeeded, fuchsia bold when it failed.
  virtual void ShowLayoutResult(bool layoutOk) = 0;
  // Developer boxes with an explicit caption.
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // The application component's box, captioned with the application name.
  virtual int AppMessageBox(const std::string& text, int flags) = 0;
  // The language component; none early in start-up.
  virtual ITextLookup* Language() = 0;
};

// Control states of the options dialog, as the model reads them.
class IOptionsDialog {
public:
  virtual ~IOptionsDialog() = default;
  virtual bool ReadCheckChecked() = 0;  // CheckCheckEEREAD
  virtual bool UserLevelVisible() = 0;  // RGroupExpLevel
  virtual int UserLevelIndex() = 0;
  virtual bool WriteFullChecked() = 0;  // CheckWriteFull
  virtual bool WriteFullVisible() = 0;
  virtual bool SpoilCrcChecked() = 0;   // CheckSpoilCRC, captioned "Bad CRC"
  virtual bool SpoilCrcVisible() = 0;
};

// The selected device module.
class IPluggedMemoryMap {
public:
  virtual ~IPluggedMemoryMap() = default;
  // A configuration was built, cleared, imported or interpreted from the image.
  virtual void AfterBuild() = 0;
  // Registers a control binding, detached when the module is torn down.
  virtual void AddSetting(VSetting* setting) = 0;
};

// The main controller.
class IUniModule {
public:
  virtual ~IUniModule() = default;
  // Model name for a device identity; version = major * 256 + minor. Never fails.
  virtual std::string DeviceName(uint32_t typeCode, const std::string& optionText, uint16_t version) = 0;
  // Adjusts an identity read from a file before it is used.
  virtual void FixLoadedIdentity(VConfigByteArray_EEPROMid_& header) = 0;
  // Chooses and builds the device module for an identity; 0 means go on.
  virtual int Createeep(uint32_t typeCode, const std::string& optionText, int major, int minor, int source,
                        QIODevice* stream) = 0;
  virtual IPluggedMemoryMap* CurrentModule() = 0;
  // The settings root the image interprets into and lays out from.
  virtual VSettingTop* SettingsRoot() = 0;
  // The country prefix that the phone-number validators put in front of national numbers: a
  // free-standing setting, the registry value "InternationalPrefix" of "Options\Project".
  virtual VSettingVarByteArray* InternationalPrefix() = 0;
};

inline constexpr int CreateeepSourceLoad = 0;

struct ModelServices {
  IMainWindow* mainWindow = nullptr;
  IOptionsDialog* options = nullptr;
  IUniModule* controller = nullptr;
};

// Installs the services and gives back the previous set.
ModelServices SetModelServices(const ModelServices& services);
const ModelServices& GetModelServices();

// Helpers that go on sensibly when a service is missing.
//
// Default texts: the model writes its defaults as UTF-8 literals, while the language answers in the
// code page of the current user-interface language. The lookups below convert a default to that
// code page before it is used, so a default reaches a control or a box exactly as a looked-up text.
namespace modelsvc {
// A UTF-8 default in the code page of the user-interface language: a letter that code page lacks
// ("č" under English) does not survive, so it is for texts shown, never for a text kept or sent.
std::string UiDefaultLossy(const std::string& defaultUtf8);
// A developer box (caption "Error", error icon); without a main window only a developer notice.
void ErrorBox(const std::string& text);
// The application's own box; without a main window only a developer notice.
void AppBox(const std::string& text, int flags);
// Device-suffixed lookup; the default when there is no language component yet.
std::string SuffixedText(const std::string& section, const std::string& key, const std::string& defaultUtf8);
// Item `index` of a key (Key_0, Key_1 ...), device-suffixed.
std::string SuffixedTextEx(const std::string& section, const std::string& key, const std::string& defaultUtf8,
                           int index);
// The item (Key_0, Key_1 ...) whose text in any loaded language is this UTF-8 text, -1 for none: a
// file that stores item texts, saved in one language, reads in another.
int ItemOfAnyLanguage(const std::string& section, const std::string& key, const std::string& textUtf8, int items);
// Lookup without the device suffix.
std::string Text(const std::string& section, const std::string& key, const std::string& defaultUtf8);
// Lookups whose default is already a text of the interface (a control's present text).
std::string TextOrUi(const std::string& section, const std::string& key, const std::string& defaultUi);
std::string SuffixedTextOrUi(const std::string& section, const std::string& key, const std::string& defaultUi);
// Read checking: the check box, and always at the basic level or with the level choice hidden.
bool ReadCheckingOn();
// "Bad CRC" visible and checked.
bool SpoilCrc();
// CheckWriteFull checked or hidden.
bool WriteFull();
// Whether the configuration holds no unsaved change, as a dialog finds it when it opens.
bool ConfigurationSaved();
// A dialog's Cancel took back every change it made: the change mark goes back to what it found.
void PutBackSavedMark(bool savedAtOpen);
} // namespace modelsvc

// The prefix's default: "+" and the country calling code of the user's locale, "420" when it gives none.
std::string DefaultInternationalPrefix(const std::string& countryCode);

// The device type as "(HH-HH-HH)", high byte first: the name of a type no module knows.
std::string DeviceTypeText(uint32_t typeCode);
// A device version as shown: the minor version in two digits ("1.05", "1.40", "2.00"), so that 1.05 and
// 1.50 never read alike.
std::string DeviceVersionText(int major, int minor);
