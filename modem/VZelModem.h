#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelDECTModemTimeouts.h"
#include "modem/VZelModemCalls.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "modem/VZelModemPerif_Identity.h"
#include "modem/VZelModemPerif_Locks.h"
#include "modem/VZelModemPerif_Network.h"
#include "modem/VZelModemPerif_OBEX.h"
#include "modem/VZelModemPerif_Operation.h"
#include "modem/VZelModemPerif_Phonebook.h"
#include "modem/VZelModemPerif_SIM.h"
#include "modem/VZelModemPerif_SMSs.h"
#include "modem/VZelSMSList.h"

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

class VZelModemPerif_Calls;

// Base of the GSM peripherals: what the GSM component adds to the engine's broadcasts.
class VZelModemPerif : public VZelDECTModemPerif {
public:
  using VZelDECTModemPerif::VZelDECTModemPerif;

  // Maker and model, trimmed and in upper case, once the modem told them.
  virtual void ModemIdentified(const std::string& Maker, const std::string& Model) {}
  virtual void PduPoll(uint32_t Now) {}
  virtual void PduReceived(uint32_t Now, std::string_view Data) {}
  virtual void PduSent(uint32_t Now, std::string_view Data) {}
  virtual void ObexPoll(uint32_t Now) {}
  virtual void ObexReceived(uint32_t Now, std::string_view Data) {}
  virtual void ObexSent(uint32_t Now, std::string_view Data) {}

  // Reads the comma-separated parameters of a set command at the start of Text up to a blank, ";"
  // or the end into List, quoted ones quoted and bracketed ones bracketed; Text keeps the rest.
  static void CutParameters(std::string& Text, std::string& List);
};

// Holds a peripheral slot whose work is not built in this program yet: it sends nothing, takes no
// command and never holds the modem back. The slot name is its hint.
class VZelModemPerif_NotBuilt : public VZelModemPerif {
public:
  VZelModemPerif_NotBuilt(VZelDECTModem* owner, std::string slot) : VZelModemPerif(owner), slot_(std::move(slot)) {}
  std::string GetHint() override { return slot_; }
  bool IsReady() override { return true; }
  bool IsBusy() override { return false; }

private:
  std::string slot_;
};

class VZelModemTimeouts : public VZelDECTModemTimeouts {
public:
  uint32_t PreCall = 500; // a dial follows the closing "AT" of the check no sooner than this
  uint32_t ReadSMS = 350;
};

// An ERROR to a send is a failed send, always: there is no option to report it as a success.
class VZelModemOptions : public VZelDECTModemOptions {};

// CONNECT confirms a return to data mode as OK does.
class VZelModemPerif_RecordDataMode : public VZelDECTModemPerif_RecordDataMode {
public:
  using VZelDECTModemPerif_RecordDataMode::VZelDECTModemPerif_RecordDataMode;
  bool AcceptsResult(int32_t Code) const override { return Code == 0 || Code == 1; }
};

// The GSM modem component: the AT-command engine with the peripherals of a GSM modem, the GSM
// result codes, the pager prompt of phones, and framing of SMS prompt text and OBEX packets.
class VZelModem : public VZelDECTModem {
  Q_OBJECT
public:
  // Peripheral slots after the presence test (0) and the data mode (1).
  enum Slot {
    SlotCPIN = 2,
    SlotNetwork = 3,
    SlotIdentity = 4,
    SlotOperation = 5,
    SlotCalls = 6,
    SlotSMSs = 7,
    SlotOBEX = 8,
    SlotPhonebook = 9,
    SlotSIM = 10,
    SlotLocks = 11,
  };
  static constexpr const char* kPagerPrompt = "Press any key to continue; ESC to quit.";

  explicit VZelModem(QObject* owner = nullptr);
  ~VZelModem() override;

  VZelModemPerifRecord_Calls& Calls() { return *calls_; }
  VZelModemPerifRecord_Identity& Identity() { return identity_; }
  VZelModemPerifRecord_Operation& Operation() { return operation_; }
  VZelModemPerifRecord_CPIN& CommandCPIN() { return cpin_; }
  VZelModemPerifRecord_Network& Network() { return network_; }
  VZelModemPerifRecord_SMSs& SMSs() { return smss_; }
  VZelModemPerifRecord_OBEX& OBEX() { return obex_; }
  VZelModemPerifRecord_Phonebook& Phonebook() { return phonebook_; }
  VZelModemPerifRecord_Locks& Locks() { return locks_; }
  VZelModemPerifRecord_SIM& SIM() { return sim_; }
  // The list the SMS peripheral keeps in step with the modem's storages; cleared when it is freed.
  VZelSMSList* SMSList() const { return smsList_.data(); }
  // Moves the ChangedSMS listener to the new list, whose ignored storages follow the SMS record's.
  void SetSMSList(VZelSMSList* List);
  VZelModemPerif_Calls& CallsPerif() const { return *callsPerif_; }
  VZelModemTimeouts& ModemTimeouts() { return static_cast<VZelModemTimeouts&>(Timeouts()); }
  TNotifyCallEvent ChangedCall;
  TNotifyEvent ChangedIdentity;
  TNotifyPINEvent ChangedCPIN;
  TNotifyNetwork_SQEvent ChangedNetworkCSQ;
  TNotifyNetwork_REGEvent ChangedNetworkCREG;
  TNotifyNetwork_OPSEvent ChangedNetworkCOPS;
  TNotifyEvent ChangedNetworkCOPSList;
  TNotifyNetwork_BSTEvent ChangedNetworkCBST;
  TNotifyStringEvent ChangedNetworkCredit;
  TNotifyEvent ChangedOperationCFUN;
  TNotifyEvent ChangedOperationCCLK;
  TNotifyEvent ChangedOperationCALA;
  TNotifyEvent ChangedOperationBatt;
  TNotifyIntegerEvent ChangedOperationCMEE;
  TNotifyStringEvent ChangedOBEX;
  TNotifyPhonebookEvent ChangedPhonebook;
  TNotifyPhonebookRecordEvent ChangedPhonebookRecord;
  TNotifyStringEvent ChangedLocks;
  TNotifyVZelSIMFileEvent ChangedSIM;
  // The SMS record's actual values changed.
  TNotifySMSsEvent ChangedSMSs;
  // A message of the SMS list was added, updated or removed.
  VZelSMSList::TNotifySMSEvent ChangedSMS;
  // A message is about to go out to the number given.
  std::function<void(VZelSMSRecord* SMS, const std::string& Destination)> OnSendingSMS;

  // Puts another peripheral into one of the slots 2 to 5 and 7 to 11 (tests stand fakes in them).
  // The engine's assign from another GSM component (anything else: std::invalid_argument, and
  // nothing changes), its wanted values of identity, operation, SIM PIN and network, its SMS
  // list and the handlers of its events.
  void Assign(const QObject* Source) override;
  void SetSlotPerif(Slot Index, std::unique_ptr<VZelDECTModemPerif> Perif);
  VZelDECTModemPerif* SlotPerif(Slot Index) const { return Perif(int(Index)); }
  // The peripheral in a slot when it is of type T.
  template <class T> T* SlotAs(Slot Index) const { return dynamic_cast<T*>(Perif(int(Index))); }
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  // The settings the main window gives its modem "VZelModem1".
  void UseMainWindowSettings();

  // A CONNECT result line, seen by the connection watcher just before the data mode takes the line.
  void ConnectReported(uint32_t Now, const std::string& Line) { LineReceived(Now, Line); }
  // NO CARRIER out of data mode: the connected calls are lost, before anybody reacts to the mode.
  void CarrierLost();
  // Text sent at an SMS prompt up to its Ctrl-Z or ESC, seen by the prompt watcher just before it
  // ends the prompt (which drops the unit before the PDU node would pass it on).
  void PduTextReported(uint32_t Now, std::string_view Text);
  // The response that ends OBEX mode, seen by the OBEX watcher just before the line returns to
  // command mode (which drops the packet before the OBEX node would pass it on).
  void ObexPacketReported(uint32_t Now, std::string_view Packet);

  int32_t ClassifyFinalResult(const std::string& Line) override;
  bool MustWait(uint32_t Now, const VZelDECTModemPerif* Perif) override;

protected:
  void ChildRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime) override;
  void ChildRecvPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                     bool& Processed) override;
  void ChildRecvTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                         VZelGeneralDistributor* Lowest, bool Weak) override;
  void ChildSendDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime) override;
  void ChildSendPoll(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                     bool& Processed) override;
  void ChildSendTransfer(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                         VZelGeneralDistributor* Lowest, bool Weak) override;
  void LinesRecvDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime) override;
  void VersionLoaded(int Major, int Minor) override;
  uint32_t CommandBudget(const std::string& Commands) const override;

private:
  void ForEachGsmPerif(const char* what, const std::function<void(VZelModemPerif&)>& call);
  void PduDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, int Direction);
  void ObexDecode(VZelGeneralDistributor* Sender, TChannelKey Channel, int Direction);

  std::unique_ptr<VZelModemPerifRecord_Calls> calls_;
  VZelModemPerifRecord_Identity identity_{this};
  VZelModemPerifRecord_Operation operation_{this};
  VZelModemPerifRecord_CPIN cpin_{this};
  VZelModemPerifRecord_Network network_{this};
  VZelModemPerifRecord_SMSs smss_{this};
  VZelModemPerifRecord_OBEX obex_{this};
  VZelModemPerifRecord_Phonebook phonebook_{this};
  VZelModemPerifRecord_Locks locks_{this};
  VZelModemPerifRecord_SIM sim_{this};
  QPointer<VZelSMSList> smsList_;
  VZelModemPerif_Calls* callsPerif_ = nullptr;
  VZelDistributor* pduNode_ = nullptr;
  VZelDistributor* obexNode_ = nullptr;
};

// Final-result codes of a GSM modem line: 0 OK, 1 CONNECT, 2 RING, 3 NO CARRIER, 4 ERROR,
// 6 NO DIALTONE, 7 BUSY class, 8 NO ANSWER, 9 WAIT, -1 an information line.
int32_t ClassifyGsmFinalResult(const std::string& Line);
// The length of the OBEX packet at the start of Pending: 0 while it is incomplete, -1 when its
// length field is below the three bytes of the header (a malformed unit).
int32_t ObexPacketLength(std::string_view Pending);
// Received lines with the pager prompt of phones: the prompt at the start is one unit (strong);
// text before a prompt with no line break is a weak unit; 0 leaves the data to the line splitter.
size_t PagerPromptUnit(std::string_view Pending, bool& Strong);
