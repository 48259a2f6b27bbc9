#pragma once
#include "modem/VZelDECTModemModeSwitcher.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VZelDECTModem;

enum VZelModem_CallState {
  vzmcsFinished,
  vzmcsFreed,
  vzmcsIdle,
  vzmcsDialing,
  vzmcsAlerting,
  vzmcsActive,
  vzmcsHeld,
  vzmcsIncoming,
  vzmcsWaiting,
  vzmcsBusy,
};
enum VZelModem_CallType { vzmctUnknown, vzmctVoice, vzmctData, vzmctFax, vzmctVoice2 };
enum VZelModem_CallFinishReason {
  vzmcf_None,
  vzmcfHangup,
  vzmcfAbort,
  vzmcfLost,
  vzmcfBUSY,
  vzmcfNODIALTONE,
  vzmcfNOCARRIER,
  vzmcfError, // the modem refused the dial or the number was not dialable
};
enum VZelModemPerifRecord_CallsOptions { vzmpCalls_deleteFinished = 1 };
using VZelModemPerifRecord_CallsOptionsSet = uint32_t;

// The names as they stand in diagnostic lines.
const char* CallStateName(VZelModem_CallState s);
const char* CallTypeName(VZelModem_CallType t);
const char* CallFinishReasonName(VZelModem_CallFinishReason r);

class VZelModemPerifRecord_Call;
class VZelModemPerifRecord_Calls;

using TNotifyCallEvent = platform::Event<void(void* Sender, VZelModemPerifRecord_Call* call, const std::string& Phone,
                                              VZelModem_CallType callType, VZelModem_CallState State, int32_t Position)>;

// One call, as the application wants it and as the modem reports it. Only the call list makes and
// frees records; a record is freed only once no announcement of it is running.
class VZelModemPerifRecord_Call {
public:
  VZelModemPerifRecord_Call(const VZelModemPerifRecord_Call&) = delete;
  VZelModemPerifRecord_Call& operator=(const VZelModemPerifRecord_Call&) = delete;

  VZelModemPerifRecord_Calls& List() const { return list_; }
  uint64_t Serial() const { return serial_; }
  int32_t Position = 0;
  const std::string& Phone() const { return phone_; }
  VZelModem_CallType CallType() const { return callType_; }
  VZelModem_CallState State() const { return state_; }
  VZelModem_CallFinishReason FinishReason() const { return finishReason_; }
  std::string WantedPhone;
  VZelModem_CallType WantedType = vzmctUnknown;
  VZelModem_CallState WantedState = vzmcsIdle;
  bool MobileTerminated = false;
  bool Unconfirmed = false;
  // Finished because the modem was restarted, not because the modem said the call ended.
  bool LostToRestart = false;
  uint32_t HangupAttemptTick = 0;
  std::string CEER;
  int32_t S86 = -1;
  int32_t I11 = -1;
  // The modem's final answer to the dial when it did not connect ("BUSY", "NO ANSWER", "ERROR").
  std::string DialAnswer;
  bool WasActive() const { return wasActive_; }
  bool MarkedForDeletion() const { return marked_; }
  int32_t NotifyDepth() const { return notifyDepth_; }

  void RequestCallConnect() { WantedState = vzmcsActive; }
  void RequestCallHangup();
  void SetState(VZelModem_CallState Value);
  void Finish(VZelModem_CallFinishReason Reason);
  void SetPhone(const std::string& Text);
  void SetCallType(VZelModem_CallType Value);
  void FreeIfDone();
  void MarkForDeletion();
  // Verdict 0 nothing to do, 1 some call must be ended, 2 a call is on its way as wanted.
  void CheckWanted(int& Verdict) const;
  bool ShouldDial() const;
  void CollectVote(bool& Unready, bool& WantData) const;

private:
  friend class VZelModemPerifRecord_Calls;
  VZelModemPerifRecord_Call(VZelModemPerifRecord_Calls& list, uint64_t serial) : list_(list), serial_(serial) {}

  VZelModemPerifRecord_Calls& list_;
  uint64_t serial_;
  std::string phone_;
  VZelModem_CallType callType_ = vzmctUnknown;
  VZelModem_CallState state_ = vzmcsIdle;
  VZelModem_CallFinishReason finishReason_ = vzmcf_None;
  bool marked_ = false;
  bool wasActive_ = false;
  int32_t notifyDepth_ = 0;
};

// The calls of the modem, in order of creation, with the call settings the application wants.
class VZelModemPerifRecord_Calls {
public:
  using ChangeCallback = std::function<void(void* Sender, VZelModemPerifRecord_Call* call, const std::string& Phone,
                                            VZelModem_CallType callType, VZelModem_CallState State, int32_t Position)>;

  explicit VZelModemPerifRecord_Calls(VZelDECTModem* owner) : owner_(owner) {}
  ~VZelModemPerifRecord_Calls() { Clear(); }
  VZelModemPerifRecord_Calls(const VZelModemPerifRecord_Calls&) = delete;
  VZelModemPerifRecord_Calls& operator=(const VZelModemPerifRecord_Calls&) = delete;

  VZelDECTModem* Owner() const { return owner_; }
  VZelModemPerifRecord_Call* AddCall();
  VZelModemPerifRecord_Call* CallByIndex(int Index) const;
  int CallCount() const { return int(calls_.size()); }
  // The record with this serial while it is in the list, else nullptr; walks that may free
  // records hold serials, not pointers.
  VZelModemPerifRecord_Call* CallBySerial(uint64_t Serial) const;
  std::vector<uint64_t> Serials() const;
  void Clear();
  void Announce(VZelModemPerifRecord_Call* call);

  ChangeCallback OnChange;
  bool ReadAgain = false;
  int32_t ActualECAM = 0, ActualCRC = 0, ActualCLIP = 0;
  void SetActualECAM(int32_t v) { ActualECAM = v; }
  void SetActualCRC(int32_t v) { ActualCRC = v; }
  void SetActualCLIP(int32_t v) { ActualCLIP = v; }
  int32_t WantedECAM = -2;
  int32_t WantedCRC = -2;
  int32_t WantedCLIP = -2;
  VZelModemPerifRecord_CallsOptionsSet Options = vzmpCalls_deleteFinished;

private:
  friend class VZelModemPerifRecord_Call;
  void Free(VZelModemPerifRecord_Call* call);

  VZelDECTModem* owner_;
  std::vector<std::unique_ptr<VZelModemPerifRecord_Call>> calls_;
  uint64_t nextSerial_ = 1;
};

// Watches every byte for a dial or answer command followed by CONNECT, which puts the engine into
// data mode, and for the results that end a call ("NO CARRIER", "BUSY" ...), which return it to
// command mode.
class VZelModemModeSwitcher_ATXCONNECT : public VZelDECTModemModeSwitcher {
public:
  // Where the watch stands; a run of letters takes one position a letter.
  enum : int {
    psSending = 0,      // a byte went out: results are heard again after a quiet while
    psListening = 1,    // a CR starts a line that may end a call
    psA = 2,
    psAT = 3,           // "AT" or a separator
    psOtherCommand = 4,
    psAnswer = 10,      // "ATA": the CR sends it
    psDial = 20,        // "ATD": a dial character next
    psDialNumber = 21,  // up to the CR
    psLineStart = 30,   // a dial or answer went out: a result at a line start
    psOtherLine = 32,   // another line, up to its CR
    psOtherLineCr = 33,
    psConnectC = 40,    // "C": "ONNECT" follows
    psConnect = 46,     // "CONNECT": the rest of the line, whose end puts the line into data mode
    psErrorE = 50,      // "E": "RROR" follows
    psError = 54,
    psCmePlus = 60,     // "+": "CME " follows, then "ERROR"'s E
    psCme = 64,
    psListenCr = 70,    // a line end heard: a line starts after it
    psNo = 71,          // "NO " at the line start, then "CARRIER", "DIALTONE" or "ANSWER"
    psNoSpace = 74,
    psNoCarrier = 75,
    psNoDialtone = 83,
    psNoAnswer = 90,
    psBusyB = 100,      // "B": "USY" follows
    psCallEnd = 81,     // a result that ends the call: its line end
  };
  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) override;
  bool IsIdle() const override { return true; }

private:
  void Mismatch(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch);
  void Take(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now);
  uint32_t t_ = 0;
  // The CONNECT line as received; the switch to data mode takes it from the line node.
  std::string connectLine_;
};
