#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

class VZelModemPerifRecord_Network : public VZelDECTModemPerifRecord {
public:
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  // Options: read the operator.
  bool workCOPS = true;
  VZelModemPerifNetwork_CREGSolic WantedCREGSolic = vzmpNetwork_CREGSolic_Auto;
  uint32_t RepeatCSQ = 15000;

  int Signal = 99, ErrorRate = 99;
  VZelModemPerifNetwork_CREGSolic Solic = vzmpNetwork_CREGSolic_Unknown;
  VZelModemPerifNetwork_CREGValue Value = vzmpNetwork_CREGValue_Unknown;
  int32_t LocArea = -1, CellID = -1;
  VZelModemPerifNetwork_COPSMode COPSMode = vzmpNetwork_COPSMode_Unknown;
  VZelModemPerifNetwork_COPSFormat COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  std::vector<VZelModemPerif_Network_Operator> Operators;

  VZelModemPerif_Network_Operator* CurrentOperator();
  // Sets a name of the current operator, choosing or adding the entry; true when it changed.
  bool SetCurrentName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text, bool& Created);
  void Assign(const VZelModemPerifRecord_Network& other);

  std::function<void()> OnCSQ, OnCREG, OnCOPS;
};

// Signal quality, registration (with its unsolicited reports) and the operator's names. Waits for
// the SIM PIN peripheral before asking anything.
class VZelModemPerif_Network : public VZelDECTModemPerif {
public:
  static constexpr uint32_t kNoSignalRepeat = 2000;
  static constexpr uint32_t kOperatorRepeat = 500;
  static constexpr uint32_t kSearchingRepeat = 2000;
  static constexpr uint32_t kRegisteredRepeat = 10000;
  enum RegCommand { kUndecided, kCGREG, kCREG };

  VZelModemPerif_Network(VZelDECTModem* owner, VZelModemPerifRecord_Network& record);

  // Whether the operation peripheral found a fixed-line modem (unset: a GSM modem).
  std::function<bool()> FixedLine;

  void Detach() override { detached_ = true; }
  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReadyForUse() override;
  bool IsReady() override;
  bool IsBusy() override { return GetBusy() || waiting_ != 0; }

  RegCommand Registration() const { return regCmd_; }
  VZelModemPerifNetwork_CREGSolic EffectiveSolic() const;

private:
  struct RegSupport {
    uint8_t test = 0; // 0 not done, 1 done, 2 failed
    std::array<uint8_t, 3> modes{};
  };
  void SetWaiting(uint8_t state);
  RegSupport& Reg(bool cgreg) { return reg_[cgreg ? 0 : 1]; }
  const char* RegName() const { return regCmd_ == kCGREG ? "+CGREG" : "+CREG"; }
  void ReadRegistration(const std::string& items, bool cgreg, bool solicited);
  void ReadOperator(const std::string& items);
  void FireCREG();

  VZelModemPerifRecord_Network& record_;
  bool detached_ = false;
  uint8_t waiting_ = 0;
  bool waitCGREG_ = false;
  VZelModemPerifNetwork_CREGSolic sentSolic_ = vzmpNetwork_CREGSolic_Unknown;
  VZelModemPerifNetwork_COPSFormat sentFormat_ = vzmpNetwork_COPSFormat_Unknown;
  uint8_t csq_ = 0, cgatt_ = 0, copsRead_ = 0;
  std::array<uint8_t, 3> formats_{};
  std::array<RegSupport, 2> reg_{};
  RegCommand regCmd_ = kUndecided;
  bool locReported_ = false;
  bool ericsson_ = false;
  bool reread_ = false;
  uint32_t csqTick_ = 0, copsTick_ = 0, regTick_ = 0;
};
