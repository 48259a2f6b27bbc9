#pragma once
#include "analog/AinPoolTables.h"
#include "model/VSetting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VSettingByte;
class VOneAnaOutput7;

// A named state of an analog output and the converter count it stands for.
struct TAoutState {
  std::string Name;
  uint16_t Value = 0;
  bool operator==(const TAoutState&) const = default;
};

// The states of one output: per state Value (low byte first), a length byte and the name; their
// number is the output's state-count byte.
class VAoutStates : public VAinPoolTableOf<TAoutState> {
public:
  VAoutStates(int index, VSettingByte& stateCount)
      : VAinPoolTableOf(index, AinNotPlaced + 2), StateCount(stateCount)
  {
  }
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  void Read(VConfigByteArray& image, int& position) override;

  VSettingByte& StateCount;

protected:
  bool CountFits() const override;
  int Size() const override;
  void WriteBytes(VConfigByteArray& image, int position) const override;
};

class VMostGlobalAoutExtract;

class VMostGlobalAoutExtract2Eep : public ainpool::VPoolBlock2Eep {
public:
  explicit VMostGlobalAoutExtract2Eep(VMostGlobalAoutExtract& pool)
      : VPoolBlock2Eep(ainpool::EarlyCheck::EveryTable), Pool(pool)
  {
  }

protected:
  std::vector<ainpool::TableList> Lists() const override;

private:
  VMostGlobalAoutExtract& Pool;
};

// The device-wide pool of the analog outputs' state and linear tables, laid out as one block in which
// equal tables are written once. Output n owns entry n of both lists.
class VMostGlobalAoutExtract : public VSetting {
public:
  explicit VMostGlobalAoutExtract(VSetting* parent = nullptr);
  ~VMostGlobalAoutExtract() override;

  VEepSetting* GetEepSetting() { return Eep.get(); }
  // With the states ("L1", 0) and ("L2", 4095).
  VAoutStates& NewStates(VSettingByte& stateCount);
  // With the points (-32768, -32768) and (32767, 32767).
  VAoutLinear& NewLinear();

  bool ApplyConstraint() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

  const std::vector<std::unique_ptr<VAoutStates>>& StatesList() const { return States; }
  const std::vector<std::unique_ptr<VAoutLinear>>& LinearList() const { return Linear; }
  const std::vector<VOneAnaOutput7*>& Outputs() const { return Outputs_; }

private:
  friend class VOneAnaOutput7;
  void Register(VOneAnaOutput7* output) { Outputs_.push_back(output); }
  void Unregister(VOneAnaOutput7* output);

  std::vector<std::unique_ptr<VAoutStates>> States;
  std::vector<std::unique_ptr<VAoutLinear>> Linear;
  std::vector<VOneAnaOutput7*> Outputs_;
  std::unique_ptr<VMostGlobalAoutExtract2Eep> Eep;
};
