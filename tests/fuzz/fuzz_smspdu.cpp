// Decodes arbitrary bytes as an SMS PDU of every kind a record can hold, reads every field and encodes
// the result again.
#include "foundation/HexText.h"
#include "modem/VZelSMSList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  static VZelSMSList list;
  list.UnknownPIDisOK = data[0] & 0x80;
  VZelSMSRecord* r = list.AddRecord("PC", 0);
  r->SetState(VZelSMSState(data[0] % 10));
  r->SetPduLayout(uint8_t(data[0] / 10 % 3));
  r->SetScaMode(uint8_t(data[0] / 30 % 4));
  r->SetPDUText(BufferToHex(data + 1, size - 1));
  (void)r->GetKind();
  (void)r->GetAlphabet();
  (void)r->GetAddress();
  (void)r->GetScaNumber();
  (void)r->GetText();
  (void)r->GetHeaderElements();
  (void)r->GetTimeStamp();
  (void)r->GetValidityPeriod();
  (void)r->GetStatusTimeStamp();
  (void)r->GetTpduLength();
  if (r->preparePDUpart()) (void)r->GetPDUText();
  list.RemoveRecords("PC", r->GetIndex());
  return 0;
}
