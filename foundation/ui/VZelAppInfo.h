#pragma once
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;
class TFileVersionInfo;

// The application component of a program's main window: its name and settings key, settings values,
// placement of every form, message boxes with the application name as caption, and the start-up
// events. Texts are 8-bit in the user-interface code page; names in the settings store in the
// machine's.
class VZelAppInfo : public QObject {
  Q_OBJECT
public:
  explicit VZelAppInfo(QObject* owner = nullptr);
  ~VZelAppInfo() override;

  const std::string& GetAppName() const { return appName_; }
  void SetAppName(const std::string& name) { appName_ = name; }
  const std::string& GetRegistryPath() const { return registryPath_; }
  // Ensures a trailing "\" (an empty value becomes "\").
  void SetRegistryPath(const std::string& path);

  bool InhibitApplRunning = false;
  bool ResizeNonresizeable = false;
  bool MainVisible = true;
  bool SplashVisible = true;
  uint32_t SplashMinTime = 0;
  // Form names never saved or restored (compared without regard to letter case).
  std::vector<std::string> ExceptionList;

  // The splash form: a class registered with RegisterFormClass; Loaded() creates it.
  std::string SplashFormClass;
  using FormFactory = std::function<platform::Form*(QObject* owner)>;
  static void RegisterFormClass(const std::string& name, FormFactory factory);

  platform::Event<void(VZelAppInfo*)> OnApplRunning;
  platform::Event<void(VZelAppInfo*)> OnOwnerFirstShow;

  // The owner calls this once its properties are set: hooks the owning form's first show and creates
  // the splash form. An unregistered splash class throws std::logic_error.
  void Loaded();
  bool IsApplRunning() const;

  int MessageBox(const std::string& text, uint32_t flags);
  int MsgBox(const std::string& text, uint32_t flags) { return MessageBox(text, flags); }
  int MessageBoxCaption(const std::string& caption, const std::string& text, uint32_t flags);
  int MsgBoxCaption(const std::string& caption, const std::string& text, uint32_t flags)
  {
    return MessageBoxCaption(caption, text, flags);
  }

  // Values of key RegistryPath + AppName + "\" + section under the current user ("Options\General").
  int32_t ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const;
  void WriteInteger(const std::string& section, const std::string& name, int32_t value) const;
  std::string ReadString(const std::string& section, const std::string& name, const std::string& defaultValue) const;
  void WriteString(const std::string& section, const std::string& name, const std::string& value) const;
  // A text kept as given, every character in its form (a path: the bytes the user's system gave).
  QString ReadText(const std::string& section, const std::string& name, const QString& defaultValue) const;
  void WriteText(const std::string& section, const std::string& name, const QString& value) const;
  // The machine's value, overridden by the current user's.
  int32_t ReadMachineOrUserInteger(const std::string& section, const std::string& name, int32_t defaultValue) const;
  std::string ReadMachineOrUserString(const std::string& section, const std::string& name,
                                      const std::string& defaultValue) const;

  // Placement under "Options\Forms\<form name>" and the stacking order in "Options\Forms\ZOrder".
  void SaveForm(platform::Form* form) const;
  void SaveForms() const { SaveFormsExcept(""); }
  // `names`: form names separated by "|" that are not saved (still listed in ZOrder).
  void SaveFormsExcept(const std::string& names) const;
  void RestoreForm(platform::Form* form, bool restoreVisible, bool resizeNonresizeable) const;
  void RestoreForms() const { RestoreFormsEx(true, ResizeNonresizeable); }
  void RestoreFormsEx(bool restoreVisible, bool resizeNonresizeable) const;

  std::string GetProductName() const;
  std::string GetProductVersion() const;

  platform::Form* OwningForm() const;
  platform::Form* SplashForm() const { return splash_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::string KeyPath(const std::string& section) const;
  bool IsExcepted(const platform::Form* form) const;
  std::vector<platform::Form*> ConsideredForms() const;
  void TimerTick();
  bool OwnerOnScreen();

  std::string appName_ = "[Unknown]";
  std::string registryPath_ = "Software\\ZEL s.r.o.\\";
  std::unique_ptr<TFileVersionInfo> version_;
  QPointer<QTimer> timer_;
  QPointer<platform::Form> splash_;
  uint32_t splashStart_ = 0;
  bool applRunningFired_ = false;
  bool screenWaitStarted_ = false;
  uint32_t screenWaitStart_ = 0;
  bool firstShowHooked_ = false;
};
