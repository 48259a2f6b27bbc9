#pragma once
// The frame links of the analog units (19-D3-82 and its variants, 23-D3-82): the station, the phone
// rows and the output rows come from the build's settings alike; the frames name their controls so.
#include "devices/adc-term/AnalogUnitBuild.h"
#include "devices/adc-term/ui/TermFrameLink.h"
#include "devices/pages/ui/FrameRowTemplates.h"

#include <QCheckBox>

#include <vector>

class QComboBox;

namespace analogunit {
// The station's name, its PIN and the service centre (with the operators' list).
void BindStation(VAnalogUnitMap& module, QLineEdit* name, QLineEdit* pin, QComboBox* sca);
// The phone rows and the always-international choice.
void BindPhones(VAnalogUnitMap& module, const rowkit::PhoneWidgets& templates, QCheckBox* alwaysInternational);
// The output rows; the outputs from `lengthsFrom` on have their pulse length in their row.
std::vector<rowkit::OutputWidgets> MakeOutputs(VAnalogUnitMap& module, const rowkit::OutputWidgets& templates,
                                               int lengthsFrom);
} // namespace analogunit

template <class PageFrame> class VAnalogUnitFrameLink : public VTermFrameLink<VAnalogUnitMap, PageFrame> {
public:
  using VTermFrameLink<VAnalogUnitMap, PageFrame>::VTermFrameLink;

  // Generation 3 keeps no phone numbers, so no such choice.
  void ShowAlwaysInternational(bool shown) override
  {
    if (this->Frame_) this->Frame_->CheckAlwaysInterNumber->setVisible(shown && this->Module.Unit.Generation != 3);
  }

protected:
  void BindStation()
  {
    PageFrame& f = *this->Frame_;
    analogunit::BindStation(this->Module, f.EditStationName, f.EditPIN, f.ComboSCA);
  }
  void BindPhones()
  {
    PageFrame& f = *this->Frame_;
    analogunit::BindPhones(this->Module, f.TelTempl, f.CheckAlwaysInterNumber);
    this->BindPrefix(f.EditInternationalPrefix);
  }
};
