#pragma once
#include "devices/legacy/OlderLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VESGDakGroup;

// One numbered event the terminal can send to the phones T1..T8: its send-to byte (bit n = T(n+1))
// and how the pages show it; class 0 is never shown.
struct TTerminalEvent {
  uint8_t code = 0;
  std::string text;  // the text the language files fall back to
  uint8_t visibility = 0;  // 0 none, 1 information, 2 warning, 3 error
  older::OptionByte sendTo;
};

// The module of the terminals 31-D3-82 ("KXTERM Simple"), 32-D3-82 and 33-D3-82: one layout whose
// parts the type and the major version choose. The outputs are kept in the image and the file but
// the pages do not show them.
class VPluggedMemoryMap31__D3__82 : public VOlderLayoutMap {
public:
  static constexpr uint32_t Type31 = 0x31D382;
  static constexpr uint32_t Type32 = 0x32D382;
  static constexpr uint32_t Type33 = 0x33D382;
  static constexpr int kEventCodes = 0x85;
  static constexpr int kEventRows = 8;

  VPluggedMemoryMap31__D3__82(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory = {});

  // The module's rows of the device table.
  static const std::vector<DeviceTypeRow>& Rows();
  const std::vector<DeviceTypeRow>& TypeRows() const override { return Rows(); }
  std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known) override;
  int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build) override;
  std::string BuiltModelName() const override;
  void Teardown() override;

  static int Score(uint32_t typeCode, uint8_t major, uint8_t minor);
  // The event texts and classes of a type (codes 0x00..0x84).
  static std::vector<TTerminalEvent> EventTable(uint32_t typeCode);
  static const char* VisibilityName(uint8_t visibility);

  // What the build chose; 0 while nothing is built.
  uint32_t BuiltType = 0;
  int BuiltMajor = 0;
  bool HasGprs() const { return BuiltMajor >= 3; }
  bool HasEventsTo() const { return BuiltMajor == 1; }
  bool HasSendEvents() const { return BuiltType != 0 && BuiltMajor != 1; }

  VSVBA_DakString* Language = nullptr;
  VSVBA_DakString* GprsApn = nullptr;  // major 3 and above
  std::vector<TTerminalEvent> Events;  // every code, shown or not; empty in major 1

  // The events the pages show, in code order (indexes into Events).
  std::vector<int> ShownEvents() const;
  // The shown events in the event rows with the first row at scroll position p: row r holds the
  // (p + r)-th shown event, -1 past the end.
  std::array<int, kEventRows> EventsInRows(int position) const;

private:
  void Build(uint32_t typeCode, int major);
};
