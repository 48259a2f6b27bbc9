#pragma once
#include "comm/VZelDistributor.h"
#include "foundation/ZelUtils.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Client of a FATEK FBs PLC (its ASCII serial protocol: STX, station, command, data, sum check,
// ETX) on a distributor node of its own.
enum VZelFatek_Activity : int {
  vzf_amOff = 0,       // the tick does nothing
  vzf_amPassive = 1,   // the tick keeps the value list sorted
  vzf_amActive = 2,    // ... and runs the request state machine
  vzf_amListening = 3, // follows the traffic of another master on the line
};

// Points per request (C), data characters of a reply (R) and of a request (S), by command.
struct VZelFatek_Options_MaxCommLengths {
  int C46 = 32, R46 = 490, C48 = 64, R48 = 333, S48 = 490, C49 = 32, S49 = 490;
};

struct VZelFatek_Options {
  VZelFatek_Options_MaxCommLengths MaxCommLengths;
};

// One PLC register or bit.
struct VZelFatek_Value {
  std::string Name;     // canonical, e.g. "D00010", "M0100"
  bool IsRegister = false;
  int Kind = 0;         // 0 bit, 1 16-bit word, 2 32-bit double word
  bool WritePending = false;
  bool Valid = false;
  bool ReadRequested = false;
  int32_t Wanted = 0;
  int32_t Present = 0;
};

class VZelFatek;
using VZelFatek_ChangeValueEvent = platform::Event<void(VZelFatek* sender, const std::string& reg, int32_t val)>;
using VZelFatekPollProc = platform::Event<void(VZelFatek* sender, uint32_t& theTime)>;

class VZelFatek : public QObject {
  Q_OBJECT
public:
  explicit VZelFatek(QObject* owner = nullptr);
  ~VZelFatek() override;

  void SetActivityMode(VZelFatek_Activity mode) { activityMode_ = mode; }
  const std::string& Address() const { return address_; }
  // Takes the first two characters when both are hex digits; anything else changes nothing.
  void SetAddress(const std::string& text);
  VZelGeneralDistributor* Distributor() const;
  void SetDistributor(VZelGeneralDistributor* parent);
  uint32_t ResponseTimeout() const { return responseTimeout_; }
  void SetResponseTimeout(uint32_t ms) { responseTimeout_ = ms < 100 ? 100 : ms; }
  VZelFatek_Options& Options() { return options_; }

  VZelFatek_ChangeValueEvent& OnChangeValue() { return onChangeValue_; }
  TEventChangeState& OnChangeState() { return onChangeState_; }
  TNotifyStringEvent& OnError() { return onError_; }
  VZelFatekPollProc& OnAdditionalQuery() { return onAdditionalQuery_; }

  // Reads a register name at `pos` (moved past it); empty name and `pos` at the end when none.
  static std::string ParseRegisterName(const std::string& text, size_t& pos, int& kind);
  static bool IsRegisterName(const std::string& name);
  // The name with its number increased by one; empty when the number overflows.
  static std::string IncrementName(const std::string& name);
  static int32_t ParseValue(const std::string& text, size_t& pos, int kind);
  static std::string ValueText(const VZelFatek_Value& value);
  static int ValueWidth(int kind) { return kind == 0 ? 1 : kind == 1 ? 4 : 8; }
  // Low byte of the sum of the characters, as two upper-case hex digits.
  static std::string CheckCode(std::string_view text);
  std::string BuildFrame(const std::string& text) const;

  void SendFrame(uint32_t& theTime, const std::string& text, uint32_t extraWait);
  void ValueFromPlc(const std::string& name, int32_t value);
  // Index of the value of that name, appending one when asked to; -1 for no name.
  int FindValue(const std::string& name, bool create);
  void SortValues();
  int ValueCount() const { return int(values_.size()); }
  VZelFatek_Value& Value(int index) { return values_.at(size_t(index)); }
  // Asks the active tick to read the station data once more.
  void QueryStationData() { ++stationQueries_; }
  int State() const { return state_; }
  VZelDistributor* Node() const { return node_; }

private:
  void Tick(uint32_t& theTime);
  bool ComposeRequest(uint32_t& theTime);
  bool ComposeWrite(uint32_t& theTime);
  bool ComposeContinuousRead(uint32_t& theTime);
  bool ComposeMixedRead(uint32_t& theTime);
  void Decode(TChannelKey channel, int direction);
  void ReceivePoll(TChannelKey channel, uint32_t& theTime, std::string_view reply, bool& processed);
  // Interprets a reply to the stored request; false when sizes or names do not fit.
  bool InterpretReply(const std::string& r, const std::string& q);
  void ReportState(TCommState state);
  void FlushLoopback();
  void Error(const std::string& text);

  QPointer<VZelDistributor> node_;
  VZelFatek_Activity activityMode_ = vzf_amPassive;
  std::string address_ = "01";
  uint32_t responseTimeout_ = 300;
  VZelFatek_Options options_;
  std::vector<VZelFatek_Value> values_;
  bool sorted_ = true;
  TChannelKey channel_;
  std::string request_;
  int state_ = 0;
  uint32_t lastSend_ = 0;
  uint32_t extraWait_ = 0;
  TCommState reportedState_ = CommStateFailed;
  std::string stationData_;
  int stationQueries_ = 0;
  std::deque<std::string> loopback_;
  VZelFatek_ChangeValueEvent onChangeValue_;
  TEventChangeState onChangeState_;
  TNotifyStringEvent onError_;
  VZelFatekPollProc onAdditionalQuery_;
  TNotifyStringEvent onLoopback_;
};
