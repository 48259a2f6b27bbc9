#pragma once
#include "foundation/ZelUtils.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VZelSMSList;

// Display and life state; Received and Read are the incoming states, Unsent to Deleting the outgoing ones.
enum VZelSMSState : uint8_t {
  VZelSMSState_Unknown,
  VZelSMSState_ReadFailed,
  VZelSMSState_Received,
  VZelSMSState_Read,
  VZelSMSState_Unsent,
  VZelSMSState_Sending,
  VZelSMSState_Storing,
  VZelSMSState_SendFailed,
  VZelSMSState_Sent,
  VZelSMSState_Deleting
};

enum VZelSMSKind : uint8_t {
  VZelSMSKind_Unknown,
  VZelSMSKind_Deliver,
  VZelSMSKind_DeliverReport,
  VZelSMSKind_Submit,
  VZelSMSKind_SubmitReport,
  VZelSMSKind_StatusReport,
  VZelSMSKind_Command,
  VZelSMSKind_Reserved,
  VZelSMSKind_CellBroadcast
};

enum VZelSMSAlphabet : uint8_t { VZelSMSAlphabet_Unknown, VZelSMSAlphabet_Gsm7, VZelSMSAlphabet_Data8, VZelSMSAlphabet_Ucs2 };

// Write and Send are the pending ones: they wait for the SMS peripheral.
enum VZelSMSOperation : uint8_t {
  VZelSMSOperation_NoOp,
  VZelSMSOperation_Write,
  VZelSMSOperation_Send,
  VZelSMSOperation_Prepare,
  VZelSMSOperation_Sent,
  VZelSMSOperation_SendFailed
};

// One information element of the user-data header.
struct VZelSMSRecord_UserData {
  uint8_t Identifier = 0;
  std::string Data;
  bool operator==(const VZelSMSRecord_UserData&) const = default;
};

// A wanted operation: Write to the storage in Text, or Send to the AT phone argument in Text (empty: the
// record's own address).
struct VZelSMSRecord_WantSendWrite {
  VZelSMSOperation Operation = VZelSMSOperation_NoOp;
  std::string Text;
};

// One short message: the PDU as the modem lists or takes it (service-centre field in front), the fields
// decoded from it, its place in a storage and its display state. A PDU filled from outside is decoded on
// the first read of a field; preparePDUpart encodes the fields into a new one. Kinds other than Unknown and
// Submit were received and are read-only outside decoding. Text is UTF-8.
class VZelSMSRecord {
public:
  static constexpr int kPduSize = 176;

  VZelSMSRecord() = default;
  virtual ~VZelSMSRecord() = default;
  VZelSMSRecord(const VZelSMSRecord&) = delete;
  VZelSMSRecord& operator=(const VZelSMSRecord&) = delete;

  // 0 ScaNumber, 1 Address, 2 HeaderBytes, 3 Text; stored as they are, without checks or notification.
  virtual void SetStringField(int index, const std::string& value);
  // 0 ScaType, 1 FirstOctet, 2 MessageReference, 3 AddressType, 4 ProtocolId, 5 DataCoding, 6 TimeZone.
  virtual void SetByteField(int index, uint8_t value);
  // 0 FirstOctetKnown, 1 ValidityRelative.
  virtual void SetFlagField(int index, bool value);
  // Length of the TPDU for "+CMGS=" and "+CMGW=".
  virtual int GetTpduLength();
  virtual void Init(VZelSMSList* list, VZelSMSState state);

  VZelSMSList* List() const { return List_; }

  VZelSMSState GetState();
  void SetState(VZelSMSState state);
  void SetScaMode(uint8_t mode);
  std::string GetScaNumber();
  void SetScaNumber(const std::string& text);
  uint8_t GetScaType();
  void SetScaType(uint8_t type);
  VZelSMSKind GetKind();
  void SetKind(VZelSMSKind kind);
  void SetPduLayout(uint8_t layout) { PduLayout_ = layout; }
  uint8_t GetMessageReference();
  void SetMessageReference(uint8_t value);
  // "+" and the digits for an international number, else the digits.
  std::string GetAddress();
  std::string GetAddressDigits();
  void SetAddress(const std::string& text);
  // An AT phone argument such as "\"+420123\",145"; nothing happens when it cannot be read.
  void SetAddressArg(const std::string& text);
  std::string GetSendAddress();
  void SetSendAddressOverride(const std::string& arg) { SendAddressOverride_ = arg; }
  uint8_t GetAddressType();
  void SetAddressType(uint8_t type);
  uint8_t GetProtocolId();
  void SetProtocolId(uint8_t value);
  uint8_t GetDataCoding();
  void SetDataCoding(uint8_t value);
  bool ProtocolIdAccepted();
  VZelSMSAlphabet GetAlphabet();
  platform::TDateTime GetTimeStamp();
  int8_t GetTimeZone();
  void SetTimeStamp(platform::TDateTime value, int8_t quarterHours);
  // Relative: the length in days; absolute: the date and time; -1 for the enhanced format.
  double GetValidityPeriod();
  bool GetValidityRelative();
  void SetValidityDays(double days);
  void SetValidityDate(platform::TDateTime value);
  std::vector<VZelSMSRecord_UserData> GetHeaderElements();
  void SetHeaderElements(const std::vector<VZelSMSRecord_UserData>& elements);
  std::string GetText();
  void SetText(const std::string& textUtf8);
  platform::TDateTime GetStatusTimeStamp();
  platform::TDateTime GetDischargeTime();
  uint8_t GetStatus();
  uint16_t GetCbsSerial();
  uint16_t GetCbsMessageId();
  uint8_t GetCbsPage();
  uint8_t GetCbsPages();

  int GetIndex() const { return Index_; }
  void SetIndex(int value);
  const std::string& GetStorage() const { return Storage_; }
  void SetStorage(const std::string& value);

  bool Dirty() const { return Dirty_; }
  bool DecodePending() const { return DecodePending_; }
  int PduLength() const { return PduLength_; }

  // Upper-case hex of the PDU; while a field change is not encoded yet it throws std::logic_error.
  std::string GetPDUText() const;
  // Hex up to the first CR, Ctrl-Z or ESC; decoded at once. Bad hex, or more than a PDU holds, leaves the
  // PDU empty.
  void SetPDUText(const std::string& text);
  // False when the buffer is full (the byte is dropped and the PDU will not decode).
  bool addPDUbyte(uint8_t value);
  // Encodes the fields. False when the message does not fit one PDU: the record then holds no PDU, stays
  // dirty, and EncodeError() says why.
  bool preparePDUpart();
  const std::string& EncodeError() const { return EncodeError_; }
  // Decodes the PDU into the fields; a failure sets VZelSMSState_ReadFailed.
  bool DecodePdu();

  // Header parsing on raw header bytes: the elements, and whether the bytes were used up exactly.
  static bool ParseHeader(const std::string& bytes, std::vector<VZelSMSRecord_UserData>& elements);

  // Wanted operations.
  int WantedOperationCount() const { return int(WantedOperations_.size()); }
  bool GetWantedOperation(int position, std::string& text, VZelSMSOperation& operation) const;
  bool HasWantedOperation(const std::string& text, VZelSMSOperation operation) const;
  bool HasPendingWriteOrSend();
  void AddWantedOperation(VZelSMSOperation operation, const std::string& text);
  void doneWantedOperation(int position, VZelSMSOperation newOperation, bool flag);
  void doneWantedOperationByText(const std::string& text, VZelSMSOperation operation, bool all,
                                 VZelSMSOperation newOperation);

private:
  friend class VZelSMSList;

  bool ReadOnly();
  template <class T> const T& Decoded(const T& field)
  {
    DecodeIfPending();
    return field;
  }
  // Stores a field's new value (or several, tied) unless the record is read-only; true when it changed.
  template <class F, class V> bool Change(F&& field, const V& value)
  {
    if (ReadOnly()) return false;
    DecodeIfPending();
    if (field == value) return false;
    field = value;
    MarkDirty();
    return true;
  }
  void MarkDirty();
  void Refresh();
  void DecodeIfPending();
  // Gives up the record's place: notifies the removal and drops its pending operations.
  void Detach();
  struct Reader;
  bool Encode(std::string& error);
  bool DecodeDeliver(Reader& r);
  bool DecodeSubmit(Reader& r);
  bool DecodeStatusReport(Reader& r);
  bool DecodeCellBroadcast(Reader& r);
  bool DecodeLengthAndUserData(Reader& r);
  bool DecodeUserData(Reader& r, int udl, bool withHeader);
  void ClearUserData();
  void ResetCellBroadcast();
  void ResetStatus();

  VZelSMSList* List_ = nullptr;
  VZelSMSState State_ = VZelSMSState_Unknown;
  uint8_t ScaMode_ = 1;
  std::string ScaNumber_;
  uint8_t ScaType_ = 0;
  bool FirstOctetKnown_ = false;
  uint8_t FirstOctet_ = 0;
  uint8_t PduLayout_ = 0;
  uint8_t MessageReference_ = 0;
  // Digits, or UTF-8 text for an alphanumeric address (type of number 5).
  std::string Address_;
  uint8_t AddressType_ = 0;
  std::string SendAddressOverride_;
  uint8_t ProtocolId_ = 0;
  uint8_t DataCoding_ = 0;
  platform::TDateTime TimeStamp_ = 0;
  int8_t TimeZone_ = 0;
  double ValidityPeriod_ = 3.0;
  bool ValidityRelative_ = true;
  std::string HeaderBytes_;
  std::vector<VZelSMSRecord_UserData> HeaderElements_;
  std::string Text_;
  platform::TDateTime StatusTimeStamp_ = 0;
  platform::TDateTime DischargeTime_ = 0;
  uint8_t Status_ = 255;
  uint16_t CbsSerial_ = 0xFFFF;
  uint16_t CbsMessageId_ = 0xFFFF;
  uint8_t CbsPage_ = 255;
  uint8_t CbsPages_ = 255;
  std::array<uint8_t, kPduSize> Pdu_{};
  int PduLength_ = 0;
  bool PduOverflow_ = false;
  bool DecodePending_ = false;
  bool Encoding_ = false;
  bool Decoding_ = false;
  bool Dirty_ = false;
  std::string EncodeError_;
  int Index_ = 0;
  std::string Storage_;
  std::vector<VZelSMSRecord_WantSendWrite> WantedOperations_;
  VZelItemOperation DeferredNotification_ = vzioNone;
};
