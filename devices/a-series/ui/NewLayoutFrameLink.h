#pragma once
#include "devices/a-series/NewLayoutMap.h"
#include "controller/ui/AppServices.h"
#include "devices/a-series/ui/TFrameKXA7.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VActionList2Form;
class VOneAnaInput7;
class VSettingBit2Check;
class VSettingBitByte;
class VSettingByte2TComboIndex;
class VSettingWord2LogTime;
class VSVBA2TEdit;
class QToolButton;

// A page frame of the newer layout as its module sees it: made at the start of a build, bound once
// the module has made its settings and items, freed at the end of the teardown. The row bindings of
// every item are made once, without controls; the row lists attach those of the items in view to
// the rows. The module's own settings are bound by the subclass.
class VNewLayoutFrameLink {
public:
  // What differs between the modules in the shared parts.
  struct Shape {
    std::string macroKey;                  // of the macro chooser
    bool expansion = false;                // the frame's analog-output rows
    bool startup = false;                  // the inputs' "Remember" bit and the outputs' start-up
    VSettingBitByte* stationFlagBits = nullptr;  // bit 6: the station name in messages
    bool rights = true;                    // the users' rights tree
    bool specialInputs = true;             // inputs 9 and 10 on the general page's fixed rows
  };
  // The services outlive the link; the link frees the frame.
  VNewLayoutFrameLink(VNewLayoutMap& module, newlayout::CommonSettings& settings, const AppServices& services,
                      TFrameKXA7* frame);
  virtual ~VNewLayoutFrameLink();
  VNewLayoutFrameLink(const VNewLayoutFrameLink&) = delete;
  VNewLayoutFrameLink& operator=(const VNewLayoutFrameLink&) = delete;

  TFrameKXA7* Frame() const { return Frame_.data(); }

protected:
  // Binds the shared controls, the module's own (BindOwn), the rows, runs the row handlers and
  // shows the pages.
  void BindAll(const Shape& shape);
  virtual void BindOwn() {}
  // The analog items' bindings and row handlers; none by default.
  virtual void MakeOwnItemBindings() {}
  virtual void ConfigureOwnLists() {}
  virtual bool HasAnalogOutputs() const { return false; }
  // The special events and the general page's buttons that open them.
  virtual std::vector<std::pair<uint16_t, QToolButton*>> FixedActionButtons() const;
  // An input the device lacks stays disabled whatever the reserved count.
  virtual bool InputAvailable(int) const { return true; }
  // The power-watch input's list index (by default the last, after the ordinary inputs).
  virtual int PowerWatchIndex() const { return Map.DigitalInputCount(); }
  // The communication-state input's list index; -1 without one.
  virtual int CommStateIndex() const { return -1; }
  // The code of the input's action lists (c and 256 + c) and the number its hints show.
  virtual int InputCode(int index) const { return index; }
  virtual std::string InputHintNumber(int index) const { return std::to_string(index + 1); }
  // The first numbered event of the columns; those before it have fixed buttons.
  virtual int FirstListedEvent() const { return 0; }
  // Registers an analog input's bindings, with the action lists of its six boundary transitions
  // (the analog-input dialog hands the focused boundary's buttons to them).
  void RegisterAnalogInput(VOneAnaInput7& in);
  // The analog-input rows show the inputs of the list in view; the list is the subclass's and
  // outlives the rows.
  void SetAnalogInputRows(const std::vector<VOneAnaInput7*>& inputs);
  // The digital-input rows list these inputs (list indexes) in this order; every other input is
  // detached, but for those on fixed controls. By default every input in index order.
  void ListInputs(const std::vector<int>& indexes, const std::vector<int>& fixed = {});
  // Binds the input of the list index to fixed controls outside the rows.
  void AttachInputTo(int index, const DigitalInputRow& controls);
  // Enables the inputs' bindings and action buttons for the count, rebinds the input rows, shows the
  // explanation and enables the numbered events available.
  void ApplyReservedCount(int count) { ApplyReservedCount(count, count); }
  // The same with the inputs following one count and the numbered events another.
  void ApplyReservedCount(int inputs, int events);

  template <class B> B* Register(B& binding)
  {
    Map.AddSetting(&binding);
    return &binding;
  }
  VActionList2Form* ActionButton(uint16_t code);

  VNewLayoutMap& Map;
  newlayout::CommonSettings& Common;
  const AppServices& Services;
  QPointer<TFrameKXA7> Frame_;

private:
  struct InputRow {
    int index = 0;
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
  void BindFixed(const Shape& shape);
  void BindSpecialInputs();
  void MakeItemBindings(bool startup);
  void SetRowHandlers();
  void AttachInput(int item, int row);
  void AttachInputRow(const InputRow& r, const DigitalInputRow& c);
  void DetachInput(int item);
  void AttachOutput(int item, int row);
  // An empty row of controls detaches.
  void AttachOutputRow(const OutputRow& r, const DigitalOutputRow& c);
  void DetachOutput(int item);

  // The action-list controllers belong to their lists.
  std::vector<InputRow> Inputs;  // the digital inputs and the power-watch input
  std::vector<size_t> Listed;    // the rows' items in Inputs
  std::vector<VActionList2Form*> Events;
  std::vector<OutputRow> Outputs;
};
