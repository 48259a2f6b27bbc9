#pragma once
#include "modem/VZelDECTModemModeSwitcher.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"
#include "modem/VZelGroupedChanges.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VZelSMSList;
class VZelSMSRecord;

// Order as the line numbers -2 .. 3: the number is the enumerator minus 2.
enum VZelModemPerifSMSs_CNMImode {
  vzmpSMSs_CNMImode_Auto,
  vzmpSMSs_CNMImode_Unknown,
  vzmpSMSs_CNMImodeNo,
  vzmpSMSs_CNMImodeSendRej,
  vzmpSMSs_CNMImodeSendBuf,
  vzmpSMSs_CNMImodeSendAlw
};
enum VZelModemPerifSMSs_CNMImt {
  vzmpSMSs_CNMImt_Auto,
  vzmpSMSs_CNMImt_Unknown,
  vzmpSMSs_CNMImtNo,
  vzmpSMSs_CNMImtCMTI,
  vzmpSMSs_CNMImtCMT2,
  vzmpSMSs_CNMImtCMT3
};
enum VZelModemPerifSMSs_Option { vzmpSMSs_work = 1 };
using VZelModemPerifSMSs_Options = uint32_t;
// Sender: the modem.
using TNotifySMSsEvent = platform::Event<void(void* Sender)>;

// The message storages: wanted <mem1> (reading, deleting), <mem2> (writing, sending), <mem3>
// (received), and what the modem uses now (upper case).
class VZelModemPerifRecord_SMSs_Storages {
public:
  std::string GetIgnored() const { return ignored_; }
  void SetIgnored(const std::string& value);
  std::string WantedOperating, WantedSending, WantedReceiving;
  // index 1 .. 3
  const std::string& Actual(int index) const { return actual_[index - 1]; }
  bool SetActual(int index, const std::string& value);

  std::function<void()> OnIgnoredChange;
  std::function<void()> OnActualChange;

private:
  std::string ignored_;
  std::string actual_[3];
};

// What is wanted of the SMS settings and what the modem has; actual changes fire OnChange once per
// update bracket.
class VZelModemPerifRecord_SMSs : public VZelDECTModemPerifRecord {
public:
  explicit VZelModemPerifRecord_SMSs(VZelDECTModem* owner);

  VZelModemPerifSMSs_Options Options = vzmpSMSs_work;
  VZelModemPerifRecord_SMSs_Storages Storages;
  std::string GetWantedCSCA() const { return wantedCSCA_; }
  void SetWantedCSCA(const std::string& v);
  VZelModemPerifSMSs_CNMImode GetWantedCNMImode() const { return wantedMode_; }
  void SetWantedCNMImode(VZelModemPerifSMSs_CNMImode v);
  VZelModemPerifSMSs_CNMImt GetWantedCNMImt() const { return wantedMt_; }
  void SetWantedCNMImt(VZelModemPerifSMSs_CNMImt v);
  VZelModemPerifSMSs_CNMImt GetWantedCNMIbt() const { return wantedBt_; }
  void SetWantedCNMIbt(VZelModemPerifSMSs_CNMImt v);
  int GetWantedCNMIds() const { return wantedDs_; }
  void SetWantedCNMIds(int v);
  int GetWantedCNMIbfr() const { return wantedBfr_; }
  void SetWantedCNMIbfr(int v);
  int FullRereadPeriod = 0;
  uint32_t TimeoutAfterMessage = 5000;

  // Actual values.
  std::string ActualCSCA;
  bool ActualCSCAKnown = false;
  int ActualCMGF = -1;
  VZelModemPerifSMSs_CNMImode ActualMode = vzmpSMSs_CNMImode_Unknown;
  VZelModemPerifSMSs_CNMImt ActualMt = vzmpSMSs_CNMImt_Unknown, ActualBt = vzmpSMSs_CNMImt_Unknown;
  int ActualDs = -100, ActualBfr = -100;
  void SetActualCSCA(const std::string& v, bool known);
  void SetActualCMGF(int v);
  void SetActualMode(VZelModemPerifSMSs_CNMImode v);
  void SetActualMt(VZelModemPerifSMSs_CNMImt v);
  void SetActualBt(VZelModemPerifSMSs_CNMImt v);
  void SetActualDs(int v);
  void SetActualBfr(int v);
  void ResetActual();
  void BeginUpdate() { changes_.Begin(); }
  void EndUpdate();
  void Changed();

  std::function<void()> OnWantedChange;
  std::function<void()> OnChange;

private:
  template <class T> void SetA(T& field, T v)
  {
    if (field == v) return;
    field = v;
    Changed();
  }
  void Wanted() { if (OnWantedChange) OnWantedChange(); }
  std::string wantedCSCA_;
  VZelModemPerifSMSs_CNMImode wantedMode_ = vzmpSMSs_CNMImode_Unknown;
  VZelModemPerifSMSs_CNMImt wantedMt_ = vzmpSMSs_CNMImt_Unknown, wantedBt_ = vzmpSMSs_CNMImt_Unknown;
  int wantedDs_ = -1, wantedBfr_ = -1;
  VZelGroupedChanges<1> changes_;
};

// What the SMS peripheral needs of the GSM modem component that owns it.
struct VZelModemPerif_SMSsLinks {
  std::function<bool()> SimReady;     // the SIM PIN peripheral is ready
  std::function<bool()> NetworkReady; // the network peripheral is ready
  std::function<VZelSMSList*()> GetList;
  // Hands a list the peripheral made to the component (which registers its events on it).
  std::function<void(VZelSMSList*)> SetList;
  std::function<uint32_t()> ReadSMSTime; // extra response time per listed message
  std::function<void(VZelSMSRecord* sms, const std::string& dest)> OnSendingSMS;
  // The modem's event for changes of the record's actual values (may be null).
  TNotifySMSsEvent* ChangedSMSs = nullptr;
};

// Field list of an answer after its prefix: split at commas outside double quotes, quotes removed,
// blanks around fields trimmed; the line end dropped. A field may be empty.
std::vector<std::string> SplitAnswerFields(const std::string& answer);

// Short messages in PDU mode: brings the modem to the wanted service centre, format, indications
// and storages, keeps the SMS list in step with the storages and sends or writes what the list
// wants.
class VZelModemPerif_SMSs : public VZelDECTModemPerif {
public:
  // What the peripheral awaits: the answer line of its own command (then only the final result),
  // the three storage groups of "+CPMS?" one by one, the PDU line after a listed, read or
  // directly delivered message's header, or the answer at the end of a send or write.
  enum class Awaited : uint8_t {
    Nothing,
    FinalResult,
    CentreSetResult,      // "+CSCA=..."
    CentreRead,           // "+CSCA?"
    CentreTest,           // "+CSCA=?"
    FormatSetResult,      // "+CMGF=..."
    FormatRead,           // "+CMGF?"
    FormatTest,           // "+CMGF=?"
    IndicationsSetResult, // "+CNMI=..."
    IndicationsRead,      // "+CNMI?"
    IndicationsTest,      // "+CNMI=?"
    StoragesSetAnswer,    // "+CPMS=...": the counts, if the modem gives them
    StorageGroup1,        // "+CPMS?": <mem1> with its counts
    StorageGroup2,
    StorageGroup3,
    StorageGroupsRead,    // all three groups are in
    StoragesTest,         // "+CPMS=?"
    ListAllHeader,        // "+CMGL=4": the next header or the final result
    ListHeader,           // "+CMGL=<other>"
    DirectPdu,            // the PDU after a "+CMT:", "+CBM:" or "+CDS:" header
    ListedPdu,            // the PDU after a "+CMGL:" (other list) or "+CMGR:" header
    ListedAllPdu,         // the PDU after a "+CMGL:" header of the full list
    ReadHeader,           // "+CMGR=<index>"
    DeleteResult,         // "+CMGD=<index>"
    SendAnswer,           // "+CMGS=<length>": the prompt, then "+CMGS: <reference>"
    SendStoredAnswer,     // "+CMSS=<index>"
    WriteAnswer,          // "+CMGW=<length>"
  };

  // Period of the full re-read while the modem announces no new messages and none is set.
  static constexpr uint32_t kFallbackReread = 3000;

  VZelModemPerif_SMSs(VZelDECTModem* owner, VZelModemPerifRecord_SMSs& record, VZelModemPerif_SMSsLinks links);
  ~VZelModemPerif_SMSs() override;

  void Detach() override;
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReady() override;
  bool IsBusy() override { return GetBusy() || waitState_ != Awaited::Nothing; }
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  // The line is at the SMS prompt: the PDU goes out, or an ESC when there is none to send.
  void PduPoll(uint32_t Now);
  void PduSent(uint32_t Now, const std::string& Text);

  Awaited WaitState() const { return waitState_; }
  uint8_t Progress() const { return progress_; }
  VZelSMSList* List();
  VZelModemPerifSMSs_CNMImode ChosenMode() const { return chosenMode_; }
  VZelModemPerifSMSs_CNMImt ChosenBt() const { return chosenBt_; }
  int ChosenDs() const { return chosenDs_; }
  VZelSMSRecord* SendingRecord() const { return sendingRecord_; }
  bool EscapeNeeded() const { return escapeNeeded_; }
  bool DeleteFirstInLine() const { return deleteFirstInLine_; }
  bool NoScaInPdu() const { return noScaInPdu_; }

private:
  void SetWaitState(Awaited v);
  void RecomputeChosen();
  bool Queue(const std::string& Command, bool First = false, bool Last = false);
  void Poll(uint32_t Now);
  // The steps of a poll; false ends it (a command did not fit the queue, or nothing more to do).
  bool PollServiceCentre();
  bool PollFormat();
  bool PollIndications();
  bool PollStorages();
  bool PollDeleting();
  void PollReading();
  void PollSending(uint32_t Now);
  void PollReread(uint32_t Now);
  void DryRun();
  bool HandleLine(uint32_t Now, const std::string& Line, bool& Final);
  void FinalResult(uint32_t Now, bool& Handled);
  void Done(uint32_t Now);
  void Refused(uint32_t Now, bool& Handled);
  void PromptLine(const std::string& Text);
  // An answer line after its prefix (Up: the whole line in upper case); false: not taken, and with
  // Final set, no answer to the command in hand.
  using AnswerLine = bool (VZelModemPerif_SMSs::*)(uint32_t Now, const std::string& Up, const std::string& Rest,
                                                   bool& Final);
  bool CentreAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool FormatAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool IndicationsAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool StoredIndication(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool DirectIndication(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool StoragesAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool ListAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool ReadAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  bool SendAnswer(uint32_t Now, const std::string& Up, const std::string& Rest, bool& Final);
  void StorageGroups(const std::string& Rest);
  void StoragesTested(const std::string& Rest);
  void PduLine(const std::string& pdu, bool listed);
  void DirectPdu(const std::string& pdu, uint8_t layout, bool fromPduLine, bool broadcast);
  void DropBroadcastDuplicate(VZelSMSRecord* r);
  // Service-centre mode of a listed PDU by its size against the listed TPDU length.
  uint8_t ScaModeOf(const std::string& pdu) const;
  void SendResult(uint32_t Now, const std::string& rest, bool error);
  std::string ChooseStorage(const std::string& wanted, const std::vector<std::string>& supported,
                            const std::string& actual);

  VZelModemPerifRecord_SMSs& record_;
  VZelModemPerif_SMSsLinks links_;
  std::unique_ptr<VZelSMSList> ownList_;
  Awaited waitState_ = Awaited::Nothing;
  uint8_t progress_ = 0;
  std::vector<std::string> supMem_[3];
  bool cpmsTested_ = false;
  std::string sentMem_[3];
  uint8_t supCSCA_ = 0, supCMGFq_ = 0, supFormat_[2] = {0, 0};
  std::string supCnmi_[5];
  bool cnmiTested_ = false;
  VZelModemPerifSMSs_CNMImode chosenMode_ = vzmpSMSs_CNMImode_Unknown;
  VZelModemPerifSMSs_CNMImt chosenMt_ = vzmpSMSs_CNMImt_Unknown, chosenBt_ = vzmpSMSs_CNMImt_Unknown;
  int chosenDs_ = -1, chosenBfr_ = -1;
  int sentCnmi_[5] = {-1, -1, -1, -1, -1};
  std::string sentCSCA_;
  int sentCMGF_ = -1;
  std::string wantedCSCAArg_;
  std::string lastPdu_;
  VZelSMSRecord* sendingRecord_ = nullptr;
  bool escapeNeeded_ = false;
  int curIndex_ = -1, curStatus_ = -1, curLength_ = 0;
  uint8_t curLayout_ = 0;
  uint32_t lastFullRead_ = 0, lastSend_ = 0;
  bool deleteFirstInLine_ = false, noScaInPdu_ = false;
  std::vector<int> refusedModes_;
  bool directBroadcast_ = false;
  bool dryRun_ = false;
  int dryCount_ = 0;
  std::string dryLast_;
};

// Follows AT+CMGS=, AT+CMGW= and AT+CMSS= to the "> " prompt (data mode 2, the PDU may be typed)
// and back to command mode at the answer, a Ctrl-Z or an ESC.
class VZelModemModeSwitcher_ATCMXS : public VZelDECTModemModeSwitcher {
public:
  // Where the watch stands: the command "+CMGS=", "+CMSS=" or "+CMGW=" with its number sent, its
  // echo and the "> " prompt received, the text typed at the prompt and the answer after it.
  enum : int {
    psIdle = 0,
    psA = 1,
    psCommand = 2,     // "AT" or a separator: a command may start
    psPlus = 3,
    psPlusC = 4,
    psPlusCM = 5,
    psPlusCMS = 6,
    psPlusCMG = 45,
    psVerb = 7,        // "+CMGS", "+CMSS" or "+CMGW"
    psEquals = 8,
    psNumber = 9,      // its digits, up to the CR
    psOtherCommand = 47, // another command, up to a separator or the CR
    psSent = 10,       // the line went out: its echo or the prompt next
    psEchoA = 11,
    psEchoAT = 12,
    psEchoPlus = 13,
    psEchoPlusC = 14,
    psEchoPlusCM = 15,
    psEchoPlusCMS = 16,
    psEchoPlusCMG = 46,
    psEchoVerb = 17,
    psEchoEquals = 18,
    psEchoNumber = 19,
    psEchoCr = 20,
    psEchoCrCr = 21,
    psEchoEnd = 22,    // CR CR LF: the prompt next
    psPromptMark = 23, // ">" received: a blank opens the prompt
    psAtPrompt = 24,   // data mode 2: the text goes out
    psAnswerPlus = 25, // "+" of an answer at the prompt
    psAnswerC = 26,
    psAnswerCM = 27,
    psAnswerCMG = 28,
    psAnswerCMS = 31,
    psAnswerName = 29, // the rest of an answer's name, up to its colon
  };
  static constexpr uint32_t kPromptWait = 2000;
  static constexpr size_t kMaxPromptText = 1024;
  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) override;


private:
  uint32_t last_ = 0;
  std::string text_;
};
