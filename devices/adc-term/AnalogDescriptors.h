#pragma once
// The descriptor files of the analog units and of the 30-D3-82 terminal: one INI file per type and
// layout generation whose section "Analog Inputs" holds under the keys "0", "1", ... one scale line
// per analog input: the unit text (quoted, with its leading blank), the decimals, the physical value
// at the low end and at the high end of the raw range, and in generation 2 the raw ends themselves.
// A missing file or key gives the built-in line of that input. Users keep the files in their own
// data folder or beside the program; the working folder is never searched, so a file lying
// wherever the program was started cannot change the scales of a device being configured.
#include "foundation/ZelIniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TAnalogDescriptorFile {
  Cf19D382,   // 19-D3-82 generations 1 and 3
  CfA2D380v1, // A2-D3-80
  CfA3D380v1, // A3-D3-80
  Cf19D382w,  // 19-D3-82 generation 2
  Cf23D382,   // 23-D3-82 generations 1 and 3
  Cf23D382w,  // 23-D3-82 generation 2
  Cf30D382,   // 30-D3-82
};

// How the lines of a file read.
struct TAnalogDescriptorForm {
  const char* FileName;
  int Inputs;      // keys "0" to Inputs - 1
  bool RawInLine;  // the line ends with raw low and raw high (generation 2)
  int RawLow, RawHigh; // the raw range the physical ends stand for when the line gives none
  std::vector<std::string> DefaultLines; // UTF-8, one per input
};
const TAnalogDescriptorForm& AnalogDescriptorForm(TAnalogDescriptorFile file);

// The file of a build: type code 0x19D382, 0xA2D380, 0xA3D380, 0x23D382 (generation 1, 2 or 3) or
// 0x30D382 (generation not used). Anything else is a programming fault (std::invalid_argument).
TAnalogDescriptorFile AnalogDescriptorFileFor(uint32_t typeCode, int generation);

// The scale of one analog input.
struct TAnalogScale {
  enum class TOrigin {
    BuiltIn,         // no file or no key
    File,            // the file's line
    BuiltInForRange, // the file's line gave an empty or unusable range: the built-in line holds
  };
  std::string UnitUtf8;  // shown behind values, its leading blank kept
  int Decimals = 0;      // held to 0..6
  int Low = 0, High = 100; // physical values at RawLow and RawHigh, in whole units
  int RawLow = 0, RawHigh = 255;
  TOrigin Origin = TOrigin::BuiltIn;

  // The ends as the level edits take them, fixed-point with Decimals ("1, 0, 100": 0 and 1000).
  int ShownMin() const;
  int ShownMax() const;
  // The unit in the code page of the user-interface language, as the level edits show it.
  std::string UnitUi() const;
  bool operator==(const TAnalogScale&) const = default;
};

// One line read the way the device pages read it: the first token is the unit, the next ones are
// integers, each with its default when it is not a number (decimals 0, low 0, high 100; raw low and
// raw high from the form). Decimals are held to 0..6.
TAnalogScale ParseAnalogScaleLine(std::string_view lineUtf8, const TAnalogDescriptorForm& form);
// A range that maps nothing: equal physical ends, equal raw ends, or ends that the fixed-point
// edits cannot hold. Such a line would divide by zero when a level is shown or typed.
bool AnalogScaleRangeUnusable(const TAnalogScale& scale);

// What a build's analog inputs show.
struct TAnalogScales {
  TAnalogDescriptorFile File = TAnalogDescriptorFile::Cf19D382;
  std::string PathFound; // the file that was found (read or not); empty when none was
  VZelIniFile::TState State = VZelIniFile::TState::Absent;
  std::string Problem;   // why a found file could not be read
  std::vector<TAnalogScale> Inputs;
};

// The lines of a file already read (an absent file gives the built-in lines).
TAnalogScales AnalogScalesFromIni(TAnalogDescriptorFile file, const VZelIniFile& ini);
// The first folder holding the file gives it; later folders are not looked at.
TAnalogScales ReadAnalogScales(TAnalogDescriptorFile file, const std::vector<std::string>& folders);
// The user's data folder, then the program's folder.
std::vector<std::string> AnalogDescriptorFolders();
TAnalogScales ReadAnalogScales(TAnalogDescriptorFile file);

// Texts for the user, in the code page of the user-interface language, about what went wrong with
// a file that was there: unreadable, or lines that fell back to the built-in scale. None for a
// missing file, which is the usual case.
std::vector<std::string> AnalogScalesNotes(const TAnalogScales& scales);
