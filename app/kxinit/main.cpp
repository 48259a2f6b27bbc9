#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "devices/a-series/ui/DevicePageFrame.h"
#include "devices/ui/DeviceFrames.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/MessageBoxDialog.h"
#ifdef KX_MEMCHECK_LINKED
#include "foundation/memcheck/ZelMemCheck.h"
#endif

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName("KX Init");
  std::vector<std::string> params;
  for (const QString& a : QApplication::arguments().mid(1)) params.push_back(platform::QStringToUi(a));
  int exitCode = 0;
  {
    platform::MessageBoxDialog boxes;
    const bool unattended = TCommandLine({params}).Has("/WRITE=") || TCommandLine({params}).Has("/READ=");
    // An unattended run never waits on a box.
    platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(unattended ? nullptr : &boxes);
    // The shared dialogs the device pages open live for the whole run, past the main window's
    // teardown of the device modules.
    std::unique_ptr<DeviceDialogs> dialogs;
    TFormMain form(params, DeviceModuleClasses(ProgramDeviceFrames()));
    dialogs = std::make_unique<DeviceDialogs>();
    // The device pages take the main window's terminal and live-values window as tabs.
    const PageFrameWindows previousWindows = SetPageFrameWindows({&form.Terminal(), &form.MonitoringWindow()});
#ifdef KX_MEMCHECK_LINKED
    form.HeapCheck = [] {
      ProcessMemCheck().CheckHeap();
      return ProcessMemCheck().MemErrorCount();
    };
#endif
    form.show();
    app.setQuitOnLastWindowClosed(false);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
      if (form.IsClosed()) app.quit();
    });
    poll.start(50);
    app.exec();
    exitCode = form.GetExitCode();
    SetPageFrameWindows(previousWindows);
    platform::SetMessageBoxHandler(previous);
  }
  return exitCode;
}
