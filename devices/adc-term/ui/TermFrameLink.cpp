/*
 * Ties frame links to the controller's international prefix and to the shared phone row builder.
 * The prefix belongs to the module's owner, so the link's destructor calls DropPrefix before it
 * deletes the edit's frame.
 */
#include "devices/adc-term/ui/TermFrameLink.h"

#include "controller/VUniModule.h"
#include "devices/pages/ui/PageControls.h"
#include "model/ui/VSVBA2String.h"

namespace termlink {

VSettingVarByteArrayDependant* BindPrefix(VPluggedMemoryMap& module, QLineEdit* edit)
{
  VSVBA2TEdit& binding = pagectl::BindInternationalPrefix(*module.Owner.InternationalPrefix(), edit);
  module.AddSetting(&binding);
  return &binding;
}

void DropPrefix(VPluggedMemoryMap& module, VSettingVarByteArrayDependant* binding)
{
  if (binding) module.Owner.InternationalPrefix()->RemoveDependant(binding);
}

void MakePhoneRows(VPluggedMemoryMap& module, const TOlderSettings& s, const rowkit::PhoneWidgets& templates, int rows,
                   const rowkit::PhoneNames& names)
{
  // Row i takes Phones[i] and bit i of Accept and Events, so `rows` must not exceed the phones
  // held.
  rowkit::MakePhoneRows(
      module, templates, rows,
      [&s](int i) { return rowkit::PhoneRow{s.Phones[size_t(i)].Number, s.Accept.Bit(i), s.Events.Bit(i)}; }, names);
}

} // namespace termlink
