#pragma once
#include "platform/Event.h"

#include <cstdint>
#include <string_view>

// Kinds of terminal lines: the first four are the traffic a driver reports (lines and binary data,
// received and sent), the rest the terminal's own; the value is the row of LineTypeTable.
enum VZelTerminal_LineType : int {
  VZelTerminal_ltInLine,
  VZelTerminal_ltOutLine,
  VZelTerminal_ltInBin,
  VZelTerminal_ltOutBin,
  VZelTerminal_ltInText,
  VZelTerminal_ltOutText,
  VZelTerminal_ltExtra,
  VZelTerminal_ltExtraR,
  VZelTerminal_ltExtraG,
  VZelTerminal_ltExtraB,
  VZelTerminal_ltExtraRR,
  VZelTerminal_ltExtraA,
  VZelTerminal_ltPlusBrown,
  VZelTerminal_ltMinusBrown,
  VZelTerminal_ltPlusBrown2,
  VZelTerminal_ltMinusBrown2,
  VZelTerminal_ltBinPlusBrown,
  VZelTerminal_ltBinMinusBrown,
  VZelTerminal_ltPlusGrey,
  VZelTerminal_ltMinusGrey,
  VZelTerminal_ltPlusGrey2,
  VZelTerminal_ltMinusGrey2,
  VZelTerminal_ltBinPlusGrey,
  VZelTerminal_ltBinMinusGrey,
  VZelTerminal_ltPlusMag,
  VZelTerminal_ltMinusMag,
  VZelTerminal_ltPlusBlue,
  VZelTerminal_ltMinusBlue,
  VZelTerminal_lt_NoType, // no line open; never shown
};

// One unit of traffic for a terminal; Data is valid only during the call.
using VZelTerminalProc = platform::Event<void(void* Sender, uint32_t Time, std::string_view Data, bool LineBreak,
                                              VZelTerminal_LineType DataType)>;
