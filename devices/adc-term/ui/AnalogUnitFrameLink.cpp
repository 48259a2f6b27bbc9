/*
 * Binds the controls that the analog unit pages have in common to the settings in the module's
 * Unit. Single controls become dependants of their setting and are handed to the module, while
 * phone and output rows are made by the row kit, which asks a small lambda for the settings of row
 * i. The unit must be built before any of this is called, since its setting pointers are used
 * unchecked.
 */
#include "devices/adc-term/ui/AnalogUnitFrameLink.h"

#include "controller/VUniModule.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"

#include <QComboBox>
#include <QLineEdit>

namespace analogunit {

void BindStation(VAnalogUnitMap& module, QLineEdit* name, QLineEdit* pin, QComboBox* sca)
{
  const TAnalogUnitSettings& u = module.Unit;
  module.AddSetting(&u.StationName->MakeDependant<VSVBA2TEdit>(name));
  module.AddSetting(&u.PIN->MakeDependant<VSVBA2TEdit>(pin));
  pin->setMaxLength(8);
  // The list is filled before the binding is made. The combo must be editable, as lineEdit() is
  // null otherwise.
  LoadSmscList(sca);
  sca->lineEdit()->setMaxLength(57);
  module.AddSetting(&u.SCA->MakeDependant<VSVBA2TComboBox_SCA>(sca));
}

void BindPhones(VAnalogUnitMap& module, const rowkit::PhoneWidgets& templates, QCheckBox* alwaysInternational)
{
  const TAnalogUnitSettings& u = module.Unit;
  rowkit::MakePhoneRows(module, templates, int(u.Phones.size()), [&u](int i) {
    return rowkit::PhoneRow{u.Phones[size_t(i)].Number, u.Accept.Bit(i), u.Events.Bit(i)};
  });
  module.AddSetting(&u.AlwaysInternational->MakeDependant<VSettingBit2Check>(alwaysInternational, BitCheckTexts{}));
}

std::vector<rowkit::OutputWidgets> MakeOutputs(VAnalogUnitMap& module, const rowkit::OutputWidgets& templates,
                                               int lengthsFrom)
{
  const TAnalogUnitSettings& u = module.Unit;
  return rowkit::MakeOutputRows(module, templates, TAnalogUnitSettings::kRows, module.OutputCount(),
                                [&u, lengthsFrom](int i) {
                                  const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
                                  // Rows before lengthsFrom get no pulse length setting. With 1,
                                  // as the KXADC3 page passes, only the first output goes without.
                                  return rowkit::OutputRow{out.Name, out.StateL, out.StateH, out.Pulse,
                                                           i >= lengthsFrom ? out.PulseLength : nullptr,
                                                           u.DoutNegate.Bit(i), u.DoutMention.Bit(i)};
                                });
}

} // namespace analogunit
