#pragma once
// Programs and files of this build and source tree. Only TestPaths.cpp knows their absolute paths,
// so every other test source compiles the same in a clone in any folder and hits the compiler cache.
#include <QString>

#include <string>

namespace kxtest {

QString DevsimPath();         // kx-devsim
QString DevsimA4Image();      // kx-devsim's A4-D3-80 memory image
QString ModemsimPath();       // kx-modemsim
QString KxInitPath();         // the program
QString SampleA4D380();       // samples/A4-D3-80.xml
std::string FakeBridgeDir();  // holds complete/ and incomplete/ fake bridge libraries
std::string A4ReportsDir();   // A4 report fixtures and golden pages
std::string A4ImagesDir();    // golden new images of the newer-layout devices
std::string ReportsGoldenDir();
std::string DevicesGoldenDir(); // what every row of the module table gives, as text
std::string OlderFixturesDir(); // golden images and reports of the older-layout units
std::string AnalogUnitFixturesDir(); // golden images of the analog units
std::string TerminalFixturesDir(); // golden images and reports of the terminals 31/32/33-D3-82

} // namespace kxtest
