#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/adc-term/ui/TFrameKXTERMs.h"
#include "devices/adc-term/ui/TermFrameLink.h"
#include "devices/pages/ui/FrameRows.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class VSettingBit2Check;

// The terminals' frame as the module sees it: makes the phone, output and event rows from the
// templates and binds every control to the module's settings. The event rows show a window of the
// shown events that the scroll bar moves.
class VTerm31FrameLink : public VTermFrameLink<VPluggedMemoryMap31__D3__82, TFrameKXTERMs> {
public:
  using VTermFrameLink::VTermFrameLink;
  ~VTerm31FrameLink() override;

  void Bind(VOlderLayoutMap& module) override;
  // Also gives the event rows their texts again (the language may have changed).
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;

  struct EventRow {
    QLabel* code = nullptr;
    QLineEdit* text = nullptr;
    std::array<QCheckBox*, 8> checks{};
  };

private:
  void BindGeneral();
  void BindPhones();
  void BindOutputs();
  void BindEvents();
  void AttachEvent(int shown, int row);
  void DetachEvent(int shown);

  std::array<EventRow, VPluggedMemoryMap31__D3__82::kEventRows> Rows{};
  std::vector<int> Shown;  // indexes of the shown events
  std::vector<std::array<VSettingBit2Check*, 8>> EventChecks;  // per shown event
  FrameRowList List{VPluggedMemoryMap31__D3__82::kEventRows, VPluggedMemoryMap31__D3__82::kEventRows};
};

OlderFrameFactory MakeFrameKXTERMsFactory(const AppServices& services);
