#pragma once
// The raw image files the .eep fuzz target edits: the new configuration of every row of the program's
// table of device modules, made with the row's options, as its .eep file. A test counts them against
// the table, so a new row is fuzzed from the day it joins.
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "support/EepBytes.h"

#include <memory>
#include <string>
#include <vector>

namespace fuzz {

inline std::unique_ptr<TKXADCdect> EepController()
{
  return std::make_unique<TKXADCdect>(nullptr, ControllerServices{}, DeviceModuleClasses());
}

using kxtest::SavedEep;

// One file a row, in the table's order; a row whose new configuration cannot be made gives an empty file.
inline std::vector<std::string> RowImages()
{
  std::vector<std::string> files;
  for (const DeviceModuleEntry& module : DeviceModuleTable())
    for (const DeviceTypeRow& row : module.rows) {
      const std::unique_ptr<TKXADCdect> controller = EepController();
      const bool made = controller->Createeep(row.type, row.options, row.version >> 8, row.version & 0xFF,
                                              CreateeepNew, nullptr) == CreateeepGoOn;
      files.push_back(made ? SavedEep(*controller) : std::string());
    }
  return files;
}

} // namespace fuzz
