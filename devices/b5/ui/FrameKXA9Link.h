#pragma once
#include "devices/a-series/ui/NewLayoutFrameLink.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/b5/ui/TFrameKXA9.h"

#include <vector>

class QCheckBox;
class VOneAnaInput7;
class VSettingBit;
struct TB5Settings;

// What the B5 frames of every version bind alike: the analog inputs the options list on the rows
// (with their six action lists each) and the state-message and alive switches.
class VB5FrameLink : public VNewLayoutFrameLink {
public:
  using VNewLayoutFrameLink::VNewLayoutFrameLink;

protected:
  virtual VOneAnaInput7* AnalogAt(int k) const = 0;
  virtual int AnalogCount() const = 0;
  virtual bool AnalogListed(int code) const = 0;
  // The shared parts as every B5 shows them: the start-up bits, no rights tree, no fixed rows for
  // inputs 9 and 10.
  static Shape B5Shape(const TB5Settings& s);
  void MakeOwnItemBindings() override;
  // The analog rows' handlers.
  void ConfigureAnalogList();
  // Lists the analog inputs of the options; an unlisted one of the boards lets its row go.
  void ListAnalogInputs();
  // The GSM and battery checks on the flag bits 4 and 5.
  void BindStateMessage(TB5Settings& s, QCheckBox* gsm, QCheckBox* battery);
  // The switch of alive group g on its check, enabling the group's other controls.
  void BindAliveSwitch(TB5Settings& s, size_t g, QCheckBox* check, std::initializer_list<QWidget*> controls);

private:
  std::vector<VOneAnaInput7*> Installed;
};

// The B5 frame as the module sees it: the shared pages with twelve digital inputs, the analog
// inputs the options install, the alive groups and the blocking option.
class VFrameKXA9Link : public VB5FrameLink, public IFrameKXA9 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKXA9Link(VPluggedMemoryMapB5__12__F0& module, const AppServices& services);

  QObject* Object() override;
  void Bind(VPluggedMemoryMapB5__12__F0& module) override;
  void ReservedInputsChanged(int count) override { ApplyReservedCount(count); }
  bool BlockReservedInputs() const override;
  void ReservedInputsApplied(int inputs, int events) override { ApplyReservedCount(inputs, events); }
  void OptionsApplied() override;
  TFrameKXA9* FrameKXA9() const;

protected:
  void BindOwn() override;
  void ConfigureOwnLists() override;
  VOneAnaInput7* AnalogAt(int k) const override;
  int AnalogCount() const override;
  bool AnalogListed(int code) const override;
  std::vector<std::pair<uint16_t, QToolButton*>> FixedActionButtons() const override;
  bool InputAvailable(int index) const override { return Module.DigitalInputAvailable(index); }

private:
  VPluggedMemoryMapB5__12__F0& Module;
};

// The factory the program hands the B5 module; the services outlive every frame it makes.
FrameKXA9Factory MakeFrameKXA9Factory(const AppServices& services);
