/*
 * Each function hands out one KX_ macro, which has to come from the compile command as a quoted
 * string literal, since the included header defines none. QStringLiteral needs such a literal to
 * build its text at compile time; the std::string functions make a new string at every call.
 */
#include "support/TestPaths.h"

namespace kxtest {

QString DevsimPath() { return QStringLiteral(KX_DEVSIM_PATH); }
QString DevsimA4Image() { return QStringLiteral(KX_DEVSIM_IMAGE); }
QString ModemsimPath() { return QStringLiteral(KX_MODEMSIM_PATH); }
QString KxInitPath() { return QStringLiteral(KX_KXINIT_PATH); }
QString SampleA4D380() { return QStringLiteral(KX_SAMPLE_A4D380); }
std::string FakeBridgeDir() { return KX_FAKEBRIDGE_DIR; }
std::string A4ReportsDir() { return KX_REPORT_FIXTURES; }
std::string A4ImagesDir() { return KX_IMAGE_FIXTURES; }
std::string ReportsGoldenDir() { return KX_REPORTS_GOLDEN; }
std::string DevicesGoldenDir() { return KX_DEVICES_GOLDEN; }
std::string OlderFixturesDir() { return KX_OLDER_FIXTURES; }
std::string AnalogUnitFixturesDir() { return KX_ANALOG_UNIT_FIXTURES; }
std::string TerminalFixturesDir() { return KX_TERMINAL_FIXTURES; }

} // namespace kxtest
