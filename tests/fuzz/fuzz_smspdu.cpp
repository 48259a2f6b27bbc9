// Decodes arbitrary bytes as an SMS PDU of every kind a record can hold, reads every field and encodes
// the result again; an alphanumeric address must survive encoding and decoding.
#include "FuzzScaffold.h"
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

  // A decoded alphanumeric address encodes to one that decodes to the same text.
  const uint8_t type = r->GetAddressType();
  if (r->GetState() != VZelSMSState_ReadFailed && (type >> 4 & 7) == 5) {
    const std::string address = r->GetAddress();
    VZelSMSRecord* e = list.AddRecord("PC", 1);
    e->SetState(VZelSMSState_Unsent);
    e->SetKind(VZelSMSKind_Submit);
    e->SetByteField(3, type);
    e->SetStringField(1, address);
    if (e->preparePDUpart()) {
      VZelSMSRecord* d = list.AddRecord("PC", 2);
      d->SetState(VZelSMSState_Unsent);
      d->SetPDUText(e->GetPDUText());
      fuzz::Check(d->GetAddress() == address);
      list.RemoveRecords("PC", 2);
    }
    list.RemoveRecords("PC", 1);
  }
  list.RemoveRecords("PC", r->GetIndex());
  return 0;
}
