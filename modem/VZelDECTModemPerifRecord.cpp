/*
 * Setters of the value records: OnChange runs only on a real change and after the fields are
 * updated, so a callback reads the new state.
 */
#include "modem/VZelDECTModemPerifRecord.h"

bool VZelRecordB::SetActual(bool value)
{
  if (valid_ && value_ == value) return false;
  valid_ = true;
  value_ = value;
  if (OnChange) OnChange(this, GetActual());
  return true;
}

void VZelRecordB::SetActual(Tristate value)
{
  if (value == TristateUnkn) ClearActual();
  else SetActual(value == TristateTrue);
}

void VZelRecordB::ClearActual()
{
  if (!valid_) return;
  valid_ = false;
  value_ = false;
  if (OnChange) OnChange(this, TristateUnkn);
}

void VZelRecordB::SetWantedValue(bool value)
{
  if (WantedValid && wanted_ == value) return;
  WantedValid = true;
  wanted_ = value;
}

void VZelRecordB::Assign(const VZelRecordB& Source)
{
  SetActual(Source.GetActual());
  SetWantedValue(Source.GetWantedValue());
  // SetWantedValue may just have marked the value valid, so the source's own flag has to be copied
  // last.
  WantedValid = Source.WantedValid;
}

void VZelRecordIRO::SetActual(int32_t value)
{
  if (actual_ == value) return;
  actual_ = value;
  if (OnChange) OnChange(this, value);
}
