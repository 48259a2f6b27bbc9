#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/ui/TFrameKXTERM.h"
#include "devices/adc-term/ui/TermFrameLink.h"
#include "devices/pages/ui/FrameRows.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class VOneAnaInputW;
class VSettingBit2Check;
class VSVBA2TEdit;

// The 30-D3-82 frame as the module sees it: makes the rows from the templates and binds them. The
// 32 inputs share 8 rows under the scroll bar; each input keeps its bindings and lends them the
// row that shows it.
class VTerm30FrameLink : public VTermFrameLink<VPluggedMemoryMap30__D3__82, TFrameKXTERM> {
public:
  using VTermFrameLink::VTermFrameLink;
  ~VTerm30FrameLink() override;

  void Bind(VOlderLayoutMap& module) override;
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;

  // The analog inputs' groups, for their rows and details dialog; none before a build.
  std::array<VOneAnaInputW*, kxterm::kAnalogInputs> AnalogInputs{};

private:
  struct InputBindings {
    std::array<VSVBA2TEdit*, 5> texts{};         // name, state L, state H, message L->H, H->L
    std::array<VSettingBit2Check*, 4> checks{};  // L->H, H->L, mention, invert
  };
  struct InputRowControls {
    QLabel* number = nullptr;
    std::array<QLineEdit*, 5> texts{};
    std::array<QCheckBox*, 4> checks{};
  };
  void BindGeneral();
  void BindPhones();
  void BindInputs();
  void BindOutputs();
  void BindAnalogs();

  std::array<InputBindings, kxterm::kInputs> Inputs{};
  std::array<InputRowControls, 8> InputRows{};
  std::unique_ptr<FrameRowList> InputList;
};

// The factory the program hands the module; the services outlive every frame it makes.
OlderFrameFactory MakeFrameKXTERMFactory(const AppServices& services);
