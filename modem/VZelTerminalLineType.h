#pragma once
#include "platform/Event.h"

#include <cstdint>
#include <string_view>

// Kinds of traffic a terminal shows: lines and binary data, received and sent.
enum VZelTerminal_LineType { VZelTerminal_ltInLine, VZelTerminal_ltOutLine, VZelTerminal_ltInBin, VZelTerminal_ltOutBin };

// One unit of traffic for a terminal; Data is valid only during the call.
using VZelTerminalProc = platform::Event<void(void* Sender, uint32_t Time, std::string_view Data, bool LineBreak,
                                              VZelTerminal_LineType DataType)>;
