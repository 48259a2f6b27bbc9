#pragma once
#include "devices/a-series/Conversions.h"
#include "devices/a-series/NewLayoutBuild.h"
#include "devices/b5/B5Options.h"

#include <memory>
#include <string>

class VMostGlobalAinExtract;
class VOneAnaInput7;
struct TB5Settings;

// The pieces of the B5 images that the modules of every version build alike.
namespace b5 {

// What one analog input starts with.
struct AnalogForm {
  int code = 0;   // the number in its record and of its events
  int index = 0;  // list index
  std::string caption;
  int kind = 0;
  int fixedKind = -1;  // below 0: the user chooses
  int filter = 1;
  bool celsius = false;  // the postfix "'C"
  bool onExpansion = false;  // its kinds are the expansion board's
};

// The input's element, text group, bytes, tables from the pool, six action lists and record; the
// text group and the record are appended to the main part and the analog-input array.
VOneAnaInput7& BuildAnalogInput(VPluggedMemoryMap& module, const AnalogForm& form, VMostGlobalAinExtract& pool,
                                newlayout::Groups& groups, const newlayout::NewActionListFn& newList);

// The repeated actions of the static data: the switch byte of groups A and B and their periods
// (1 day each), in the XML as "h:m:s" or, with `daysHours`, as days and hours.
void BuildAliveSettings(VPluggedMemoryMap& module, newlayout::Groups& groups, TB5Settings& settings,
                        bool daysHours = false);

// What an import asks of the analog inputs: A1 is the base input of variant A alone (in variant T of
// version 3 it is the built-in temperature sensor); the options live as long as the module.
conversion::TTargetInputs ImportTargets(const TB5Options& options);

} // namespace b5
