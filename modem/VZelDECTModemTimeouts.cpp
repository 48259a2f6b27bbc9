/*
 * Adds the two waits in 64 bits, so an overflow throws instead of wrapping to a short wait.
 */
#include "modem/VZelDECTModemTimeouts.h"

#include <stdexcept>

uint32_t VZelDECTModemTimeouts::GetAfterCommand() const
{
  const uint64_t sum = uint64_t(afterCommand_) + ExtraResponseTime;
  if (sum > UINT32_MAX) throw std::overflow_error("VZelDECTModemTimeouts.AfterCommand overflow");
  return uint32_t(sum);
}
