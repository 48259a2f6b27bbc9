#include "foundation/ui/MessageBoxButtons.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/AppServices.h"
#include "devices/ui/DeviceFrames.h"
#include "platform/DebugNote.h"
#include "platform/MessageBox.h"
#include "platform/SaveFile.h"
#include "platform/Registry.h"
#include "platform/UiText.h"
#include "platform/ui/MessageBoxDialog.h"
#ifdef KX_MEMCHECK_LINKED
#include "foundation/memcheck/ZelMemCheck.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QtGlobal>
#include <QTimer>
#include <memory>

namespace {

// Developer notes are for whoever debugs the program: on the console only when asked for, by the
// environment variable KXINIT_DEBUG_NOTES=1 or the settings value "DebugNotes" = 1 under "Options".
bool DebugNotesWanted()
{
  if (qEnvironmentVariable("KXINIT_DEBUG_NOTES") == QLatin1String("1")) return true;
  platform::Registry reg;
  return reg.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options") && reg.ReadInteger("DebugNotes").value_or(0) == 1;
}

// Qt's own messages (the platform plugin's, the sound system's, the standard paths') are for whoever
// debugs the program, as the developer notes are: an unattended run's standard error then holds only
// the line that says how the run ended.
QtMessageHandler g_qtDefaultHandler = nullptr;
bool g_qtMessagesShown = false;

void QtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
  if (g_qtMessagesShown || type == QtFatalMsg) g_qtDefaultHandler(type, context, text);
}

// Ends the event loop as soon as the main window has accepted its close (a close it refuses, or
// puts off until the device is disconnected, leaves the loop running).
class QuitWhenClosed : public QObject {
public:
  QuitWhenClosed(TFormMain& form, QApplication& app) : form_(form), app_(app) { form.installEventFilter(this); }
  ~QuitWhenClosed() override { form_.removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == &form_ && event->type() == QEvent::Close)
      QTimer::singleShot(0, this, [this] {
        if (form_.IsClosed()) app_.quit();
      });
    return false;
  }

private:
  TFormMain& form_;
  QApplication& app_;
};

} // namespace

int main(int argc, char** argv)
{
  g_qtMessagesShown = qEnvironmentVariable("KXINIT_DEBUG_NOTES") == QLatin1String("1");
  g_qtDefaultHandler = qInstallMessageHandler(QtMessage);
  platform::LetWritesPastTheSizeLimitFail();
  QApplication app(argc, argv);
  QApplication::setApplicationName("KX Init");
  // One reading of the settings file serves the start, up to the window's own (TFormMain holds it on).
  auto startRead = std::make_unique<platform::Registry::ReadOnce>();
  g_qtMessagesShown = DebugNotesWanted();
  if (g_qtMessagesShown) {
    SetRunStepsShown(true);
    SetDebugNoteHook(DebugNoteToWarning);  // the settings may ask where the environment does not
  } else {
    SetDebugNoteHook(nullptr);
  }
  RunStep("application made");
  std::vector<std::string> params;
  // Every character as given: the language, and with it the code page, is chosen only later.
  for (const QString& a : QApplication::arguments().mid(1)) params.push_back(platform::QStringToUiAnyPage(a));
  int exitCode = 0;
  {
    platform::MessageBoxDialog boxes;
  boxes.ButtonTextUtf8 = LanguageButtonTextUtf8;
    const bool unattended = TCommandLine({params}).Has("/WRITE=") || TCommandLine({params}).Has("/READ=");
    // An unattended run never waits on a box.
    platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(unattended ? nullptr : &boxes);
    // What the windows, the device modules and the shared dialogs use of each other, for the whole run.
    AppServices services;
    // The shared dialogs the device pages open live for the whole run, past the main window's
    // teardown of the device modules.
    std::unique_ptr<DeviceDialogs> dialogs;
    TFormMain form(params, DeviceModuleClasses(ProgramDeviceFrames(services)), &services);
    dialogs = std::make_unique<DeviceDialogs>(services);
    startRead.reset();
#ifdef KX_MEMCHECK_LINKED
    form.HeapCheck = [] {
      ProcessMemCheck().CheckHeap();
      return ProcessMemCheck().MemErrorCount();
    };
#endif
    form.show();
    RunStep("window shown");
    app.setQuitOnLastWindowClosed(false);
    const QuitWhenClosed quitWhenClosed(form, app);
    app.exec();
    RunStep("event loop left");
    exitCode = form.GetExitCode();
    platform::SetMessageBoxHandler(previous);
  }
  RunStep("windows freed");
  return exitCode;
}
