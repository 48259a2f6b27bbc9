#pragma once
// The rows of the program's table of device modules, for suites instantiated from it.
#include "devices/DeviceModules.h"
#include "tools/devsim/NewImageIndex.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace kxtest {

// One row of the table: its module and its type, version and variant.
struct TableRow {
  const DeviceModuleEntry* module;
  DeviceTypeRow row;
};

inline std::vector<TableRow> TableRows()
{
  std::vector<TableRow> rows;
  for (const DeviceModuleEntry& m : DeviceModuleTable())
    for (const DeviceTypeRow& r : m.rows) rows.push_back({&m, r});
  return rows;
}

// "A4_D3_80_2_00", "B5_12_F0_3_00_T": the row as a test name.
inline std::string RowName(const TableRow& c)
{
  std::string name = devsim::SimTypeText(c.row.type) + "_" + devsim::SimVersionText(c.row.version) +
                     (c.row.variant.empty() ? "" : "_" + c.row.variant);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

inline void PrintTo(const TableRow& c, std::ostream* out) { *out << RowName(c); }

} // namespace kxtest
