#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/adc-term/ui/TFrameKXTERMs.h"
#include "devices/pages/ui/FrameRows.h"

#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class VSettingBit2Check;
class VSettingVarByteArrayDependant;

// The terminals' frame as the module sees it: makes the phone, output and event rows from the
// templates and binds every control to the module's settings. The event rows show a window of the
// shown events that the scroll bar moves.
class VKxtermFrameLink : public IOlderLayoutFrame {
public:
  // Takes the frame.
  VKxtermFrameLink(VPluggedMemoryMap31__D3__82& module, TFrameKXTERMs* frame);
  ~VKxtermFrameLink() override;

  QObject* Object() override { return Frame_.data(); }
  void Bind(VOlderLayoutMap& module) override;
  // Also gives the event rows their texts again (the language may have changed).
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;
  TFrameKXTERMs* Frame() const { return Frame_.data(); }

  struct EventRow {
    QLabel* code = nullptr;
    QLineEdit* text = nullptr;
    std::array<QCheckBox*, 8> checks{};
  };
  const std::array<EventRow, VPluggedMemoryMap31__D3__82::kEventRows>& EventRows() const { return Rows; }

private:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindGeneral();
  void BindPhones();
  void BindOutputs();
  void BindEvents();
  void AttachEvent(int shown, int row);
  void DetachEvent(int shown);

  VPluggedMemoryMap31__D3__82& Module;
  QPointer<TFrameKXTERMs> Frame_;
  VSettingVarByteArrayDependant* PrefixBinding = nullptr;  // on the controller's prefix, which outlives us
  std::array<EventRow, VPluggedMemoryMap31__D3__82::kEventRows> Rows{};
  std::vector<int> Shown;  // indexes of the shown events
  std::vector<std::array<VSettingBit2Check*, 8>> EventChecks;  // per shown event
  FrameRowList List{VPluggedMemoryMap31__D3__82::kEventRows, VPluggedMemoryMap31__D3__82::kEventRows};
};

OlderFrameFactory MakeFrameKXTERMsFactory(const AppServices& services);
