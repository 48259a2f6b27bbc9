#pragma once
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/a-series/ui/TFrameKXA7.h"

#include <QPointer>
#include <array>
#include <memory>
#include <vector>

class VActionList2Form;
class VSettingBit2Check;
class VSettingByte2TComboIndex;
class VSettingWord2LogTime;
class VSVBA2TEdit;

// The A4 frame as the module sees it: made at the start of a build, bound once the module has made
// its settings and items, freed at the end of the teardown. The row bindings of every item are made
// once, without controls; the row lists attach those of the items in view to the rows.
class VFrameKXA7Link : public IFrameKXA7 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services);
  // With a frame of its own (the A8's); the link frees it.
  VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services, TFrameKXA7* frame);
  ~VFrameKXA7Link() override;

  QObject* Object() override;
  void Bind(VPluggedMemoryMapA4__D3__80& module) override;
  void ReservedInputsChanged(int count) override;

  TFrameKXA7* Frame() const { return Frame_.data(); }

private:
  struct InputRow {
    VA4DigInput* input = nullptr;
    std::array<VSVBA2TEdit*, 3> texts{};
    VSettingBit2Check *ment = nullptr, *startup = nullptr, *cpl = nullptr;
    VSettingWord2LogTime *delayLH = nullptr, *delayHL = nullptr;
    VActionList2Form *actLH = nullptr, *actHL = nullptr;
  };
  struct OutputRow {
    VA4DigOutput* output = nullptr;
    std::array<VSVBA2TEdit*, 4> texts{};
    VSettingBit2Check *ment = nullptr, *cpl = nullptr;
    VSettingByte2TComboIndex* startup = nullptr;
    VSettingWord2LogTime* pulse = nullptr;
  };

  template <class B> B* Register(B& binding);
  VActionList2Form* ActionButton(uint16_t code);
  void BindFixed();
  void BindSpecialInputs();
  void MakeItemBindings();
  void SetRowHandlers();
  void AttachInput(int item, int row);
  void DetachInput(int item);
  void AttachOutput(int item, int row);
  void DetachOutput(int item);

  VPluggedMemoryMapA4__D3__80& Module;
  const AppServices& Services;
  QPointer<TFrameKXA7> Frame_;
  // The action-list controllers belong to their lists; the analog items carry their own bindings.
  std::vector<InputRow> Inputs;  // DIn1..DIn8 and PWW
  std::vector<VActionList2Form*> Events;
  std::vector<OutputRow> Outputs;
  std::vector<VOneAnaInput7*> Ains;
  std::vector<VOneAnaOutput7*> Aouts;
};

// The factory the program hands the A4 module; each frame takes the services as they are by then.
FrameKXA7Factory MakeFrameKXA7Factory(const AppServices& services);
