/*
 * Links one peripheral to the engine that owns it: commands and lines are passed straight on,
 * while the start tick for timing and the busy flag are kept here.
 */
#include "modem/VZelDECTModemPerif.h"

#include "foundation/ZelUtils.h"
#include "modem/VZelDECTModem.h"

void VZelDECTModemPerif::Restart(uint32_t Now)
{
  Stop(Now);
  startTick_ = Now;
}

bool VZelDECTModemPerif::AddCommand(const std::string& Command, bool First, bool Last)
{
  return owner_->AddCommand(Command, First, Last);
}

bool VZelDECTModemPerif::SendLine(uint32_t Now, const std::string& Text) { return owner_->SendLineNow(Now, Text); }

bool VZelDECTModemPerif::SendRaw(uint32_t Now, const std::string& Text) { return owner_->SendRawNow(Now, Text); }

bool VZelDECTModemPerif::GetBusy() const { return !owner_->Scanning() && busy_; }

// Returning early on an unchanged value keeps the owner's 'R' marker at one add and one remove per
// busy period.
void VZelDECTModemPerif::SetBusy(bool Value)
{
  if (busy_ == Value) return;
  busy_ = Value;
  if (Value) owner_->AddMarker('R');
  else owner_->RemoveMarker('R');
}

bool VZelDECTModemPerif::Elapsed(uint32_t Ms, uint32_t Now) const { return TimeoutElapsed(startTick_, Ms, Now); }
