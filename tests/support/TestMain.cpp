#include "support/MessageBoxResponder.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The review pictures' folder (ctest -L screenshots names one in the build tree).
  if (const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !shots.isEmpty()) QDir().mkpath(shots);
  kxtest::MessageBoxResponder unexpectedBoxesFail;
  return RUN_ALL_TESTS();
}
