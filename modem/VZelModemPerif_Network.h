#pragma once
#include "modem/VZelAwaitingPerif.h"
#include "platform/Event.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VZelModemPerifRecord_SIM;

// What the network peripheral awaits: the answer to the read, set or test form of its command; once an
// answer line is in, only the final result.
enum class VZelModemPerifNetwork_Awaited : uint8_t {
  Nothing,
  CSQ,
  CSQTest,
  RegRead,
  RegSet,
  RegTest,
  COPSRead,
  COPSSet,
  COPSList,
  CGATTRead,
  CGATTSet,
  CGATTTest,
  CBSTRead,
  CBSTSet,
  CBSTTest,
  CACMRead,
  CACMSet,
  CACMTest,
  CAMMRead,
  CAMMSet,
  CAMMTest,
  CPUCRead,
  CPUCSet,
  CPUCTest,
  CUSDRead,
  CUSDSet,
  CUSDTest,
  FinalResult,
};

enum VZelModemPerifNetwork_CREGSolic {
  vzmpNetwork_CREGSolic_Auto = -2,
  vzmpNetwork_CREGSolic_Unknown = -1,
  vzmpNetwork_CREGSolicNo = 0,
  vzmpNetwork_CREGSolicYes = 1,
  vzmpNetwork_CREGSolicFull = 2,
};
// The number read is the enumerator minus one.
enum VZelModemPerifNetwork_CREGValue {
  vzmpNetwork_CREGValue_Unknown,
  vzmpNetwork_CREGValueNotSearch,
  vzmpNetwork_CREGValueRegist,
  vzmpNetwork_CREGValueWorking,
  vzmpNetwork_CREGValueDenied,
  vzmpNetwork_CREGValueUnknown,
  vzmpNetwork_CREGValueRoaming,
};
enum VZelModemPerifNetwork_COPSMode {
  vzmpNetwork_COPSMode_Unknown = -1,
  vzmpNetwork_COPSModeAuto = 0,
  vzmpNetwork_COPSModeManual = 1,
  vzmpNetwork_COPSModeUnreg = 2,
  vzmpNetwork_COPSModeSetFormat = 3,
  vzmpNetwork_COPSModeManAuto = 4,
};
enum VZelModemPerifNetwork_COPSFormat {
  vzmpNetwork_COPSFormat_Unknown = -1,
  vzmpNetwork_COPSFormatLong = 0,
  vzmpNetwork_COPSFormatShort = 1,
  vzmpNetwork_COPSFormatNumeric = 2,
};

// One operator: status as the modem lists it (0 unknown, 1 available, 2 current, 3 forbidden) and
// its names by format.
struct VZelModemPerif_Network_Operator {
  int Status = 0;
  std::array<std::string, 3> Name;
  std::array<bool, 3> Known{};
  // True when the name changed.
  bool SetName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text);
};

using TNotifyNetwork_SQEvent = platform::Event<void(void* Sender, int Signal, int ErrorRate)>;
using TNotifyNetwork_REGEvent = platform::Event<void(void* Sender, VZelModemPerifNetwork_CREGSolic Solic,
                                                     VZelModemPerifNetwork_CREGValue Value, int32_t LocArea, int32_t CellID)>;
using TNotifyNetwork_OPSEvent = platform::Event<void(void* Sender, VZelModemPerifNetwork_COPSMode Mode,
                                                     VZelModemPerifNetwork_COPSFormat Fmt,
                                                     VZelModemPerif_Network_Operator* CurrOper)>;
using TNotifyNetwork_BSTEvent = platform::Event<void(void* Sender, int speed, int name, int ce)>;

class VZelModemPerifRecord_Network : public VZelGroupedRecord {
public:
  // Change groups; each fires once when the outermost update ends.
  enum Group { GroupSignal, GroupRegistration, GroupOperator, GroupBearer, GroupCredit, GroupCount };
  static_assert(GroupCount <= kMaxGroups);
  using VZelGroupedRecord::VZelGroupedRecord;

  // Options: read the operator.
  bool workCOPS = true;
  VZelModemPerifNetwork_CREGSolic WantedCREGSolic = vzmpNetwork_CREGSolic_Auto;
  // Both reset to unknown by every restart.
  VZelModemPerifNetwork_COPSMode WantedCOPSMode = vzmpNetwork_COPSMode_Unknown;
  VZelModemPerifNetwork_COPSFormat WantedCOPSFormat = vzmpNetwork_COPSFormat_Unknown;
  uint32_t RepeatCSQ = 15000;
  // Wanted bearer service; -1 keeps the modem's.
  int WantedCBSTspeed() const { return wantedCBST_[0]; }
  int WantedCBSTname() const { return wantedCBST_[1]; }
  int WantedCBSTce() const { return wantedCBST_[2]; }
  void SetWantedCBSTspeed(int v) { SetWantedCBST(0, v); }
  void SetWantedCBSTce(int v) { SetWantedCBST(2, v); }

  int Signal = 99, ErrorRate = 99;
  VZelModemPerifNetwork_CREGSolic Solic = vzmpNetwork_CREGSolic_Unknown;
  VZelModemPerifNetwork_CREGValue Value = vzmpNetwork_CREGValue_Unknown;
  int32_t LocArea = -1, CellID = -1;
  VZelModemPerifNetwork_COPSMode COPSMode = vzmpNetwork_COPSMode_Unknown;
  VZelModemPerifNetwork_COPSFormat COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  std::vector<VZelModemPerif_Network_Operator> Operators;
  int CBSTspeed = -1, CBSTname = -1, CBSTce = -1;
  std::string Credit;
  // For the credit: the accumulated call meter and its maximum with the ticks they were read,
  // the currency and the price per unit.
  int64_t ACM = 0, ACMmax = 0;
  uint32_t ACMTick = 0, ACMmaxTick = 0;
  std::string Currency;
  double Price = 0;

  VZelModemPerif_Network_Operator* CurrentOperator();
  // Sets a name of the current operator, choosing or adding the entry; true when it changed.
  bool SetCurrentName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text, bool& Created);
  void Assign(const VZelModemPerifRecord_Network& other);

  void ChangedList()
  {
    if (OnCOPSList) OnCOPSList();
  }

  std::function<void()> OnCSQ, OnCREG, OnCOPS, OnCBST, OnCredit, OnCOPSList;
  // A wanted bearer value changed.
  std::function<void()> OnWantedCBST;

protected:
  void Tell(size_t group) override;

private:
  void SetWantedCBST(size_t i, int v);
  std::array<int, 3> wantedCBST_{-1, -1, -1};
};

// The bearer service for data calls, signal quality, registration (with its unsolicited reports),
// the operator with its names and the wanted selection, packet attach, and the credit left. All
// but the bearer service wait for the SIM PIN peripheral.
class VZelModemPerif_Network
    : public VZelAwaitingPerif<VZelModemPerifNetwork_Awaited, VZelModemPerifRecord_Network> {
public:
  static constexpr uint32_t kNoSignalRepeat = 2000;
  static constexpr uint32_t kOperatorRepeat = 500;
  static constexpr uint32_t kSearchingRepeat = 2000;
  static constexpr uint32_t kRegisteredRepeat = 10000;
  static constexpr uint32_t kCreditRequestTime = 60000;
  static constexpr uint32_t kMeterAge = 10000;
  static constexpr char kCreditMarker = 'C';
  enum RegCommand { kUndecided, kCGREG, kCREG };

  // `sim`, when given, tells the call meter and its maximum as the SIM files are read.
  VZelModemPerif_Network(VZelDECTModem* owner, VZelModemPerifRecord_Network& record,
                         VZelModemPerifRecord_SIM* sim = nullptr);
  ~VZelModemPerif_Network() override;

  // Whether the operation peripheral found a fixed-line modem (unset: a GSM modem).
  std::function<bool()> FixedLine;

  void Detach() override;
  void Restart(uint32_t Now) override;
  void RestartDone(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void Tick(uint32_t& Now) override;
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  void ActivePoll(uint32_t Now) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) override;
  std::string GetHint() override;
  bool IsReadyForUse() override;
  bool IsReady() override;

  RegCommand Registration() const { return regCmd_; }
  VZelModemPerifNetwork_CREGSolic EffectiveSolic() const;
  // Effective bearer service: speed, name, connection element; -1 not known.
  const std::array<int, 3>& EffectiveBearer() const { return effCBST_; }
  const std::string& PendingCredit() const { return creditRequest_; }
  // The credit code of an operator by its numeric name; empty when it has none.
  static std::string CreditCode(const std::string& Numeric);
  void RecomputeBearer();

private:
  using Awaited = VZelModemPerifNetwork_Awaited;
  // What an answer line was: another command's (it ends the claimed one), taken as the awaited
  // answer, or passed over.
  enum class LineUse { Foreign, Taken, Passed };
  struct RegSupport {
    uint8_t test = 0; // 0 not done, 1 done, 2 failed
    std::array<uint8_t, 3> modes{};
  };
  void AnswerLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled) override;
  void FinalResult(uint32_t Now, int32_t Code, bool& Handled) override;
  bool AwaitsNoLine() const override;
  LineUse OperatorLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse RegistrationLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse SignalLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse AttachLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse BearerLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse UssdLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse MeterLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  LineUse PriceLine(uint32_t Now, const std::string& Line, const std::string& Rest);
  void ResultOk();
  void ResultError(bool& Handled);
  void RegistrationSet();
  void OperatorSet();
  // Takes the bearer values given; fires the bearer group when one changed.
  void SetActualBearer(const std::vector<std::string>& Items);
  RegSupport& Reg(bool cgreg) { return reg_[cgreg ? 0 : 1]; }
  const char* RegName() const { return regCmd_ == kCGREG ? "+CGREG" : "+CREG"; }
  void PollOperator(uint32_t Now);
  void ReadRegistration(const std::string& items, bool cgreg, bool solicited);
  void ReadOperator(const std::string& items);
  void ReadOperatorList(const std::string& text);
  void SetCreditRequest(uint32_t Now, const std::string& Code);
  void SetCredit(const std::string& Text);
  void MetersChanged(uint32_t Now);
  void WatchMeters();

  VZelModemPerifRecord_SIM* sim_;
  bool waitCGREG_ = false;
  VZelModemPerifNetwork_CREGSolic sentSolic_ = vzmpNetwork_CREGSolic_Unknown;
  // The last "+COPS=": mode and format (whether given); the arguments of the last set command.
  int sentMode_ = -1;
  VZelModemPerifNetwork_COPSFormat sentFormat_ = vzmpNetwork_COPSFormat_Unknown;
  bool sentHasFormat_ = false;
  std::string sentArgs_;
  uint8_t csq_ = 0, cgatt_ = 0, copsRead_ = 0, cbst_ = 0;
  bool cbstSetRefused_ = false;
  std::array<uint8_t, 3> formats_{};
  std::array<uint8_t, 5> copsModes_{};
  std::array<RegSupport, 2> reg_{};
  RegCommand regCmd_ = kUndecided;
  bool locReported_ = false;
  bool ericsson_ = false;
  bool bearerFirst_ = true;
  bool reread_ = false;
  std::array<std::string, 3> cbstLists_;
  std::array<int, 3> effCBST_{-1, -1, -1};
  uint32_t csqTick_ = 0, copsTick_ = 0, regTick_ = 0;
  std::string creditRequest_;
  uint32_t creditTick_ = 0;
};
