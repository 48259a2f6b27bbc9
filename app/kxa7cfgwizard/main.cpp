/*
 * Runs the wizard's one window as a Qt application: the arguments become byte strings for the
 * form, message boxes go through a Qt dialog handler while the window lives, and the event loop's
 * result becomes the exit code.
 */
#include "foundation/ui/MessageBoxButtons.h"
#include "platform/DebugNote.h"
#include "platform/MessageBox.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"
#include "platform/ui/MessageBoxDialog.h"
#include "wizard/WizardConfiguration.h"
#include "wizard/ui/TfrmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
  platform::LetWritesPastTheSizeLimitFail();
  QApplication app(argc, argv);
  QApplication::setApplicationName("KXA7CfgWizard");
  if (qEnvironmentVariable("KXINIT_DEBUG_NOTES") != QLatin1String("1")) SetDebugNoteHook(nullptr);
  std::vector<std::string> params;
  // Every character as given: the language, and with it the code page, is chosen only later.
  for (const QString& a : QApplication::arguments().mid(1)) params.push_back(platform::QStringToUiAnyPage(a));
  platform::MessageBoxDialog boxes;
  boxes.ButtonTextUtf8 = LanguageButtonTextUtf8;
  platform::MessageBoxHandler* previous = platform::SetMessageBoxHandler(&boxes);
  int exitCode = 0;
  {
    // The inner block destroys the form and then the starter it was given while the box handler is
    // still installed, so a box raised during teardown still reaches it.
    wizard::DetachedStarter starter;
    TfrmMain form(params, starter);
    form.show();
    exitCode = app.exec();
  }
  platform::SetMessageBoxHandler(previous);
  return exitCode;
}
