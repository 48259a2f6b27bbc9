#pragma once
#include "foundation/ZelUtils.h"

#include <cstdint>
#include <functional>

class VZelDECTModem;

// Base of the value records: the owner states what it wants, the peripheral fills what the modem has.
class VZelDECTModemPerifRecord {
public:
  explicit VZelDECTModemPerifRecord(VZelDECTModem* owner) : Owner(owner) {}
  virtual ~VZelDECTModemPerifRecord() = default;
  VZelDECTModemPerifRecord(const VZelDECTModemPerifRecord&) = delete;
  VZelDECTModemPerifRecord& operator=(const VZelDECTModemPerifRecord&) = delete;

  VZelDECTModem* Owner;
};

// A Boolean value the modem may not have told yet.
class VZelRecordB : public VZelDECTModemPerifRecord {
public:
  using Callback = std::function<void(VZelRecordB* record, Tristate value)>;
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  Tristate GetActual() const { return !valid_ ? TristateUnkn : value_ ? TristateTrue : TristateFalse; }
  bool ActualValue() const { return value_; }
  // True when the value changed (the callback then ran).
  bool SetActual(bool value);
  void SetActual(Tristate value);
  void ClearActual();

  bool WantedValid = false;
  bool GetWantedValue() const { return wanted_; }
  // A wanted value is valid from the moment it is set.
  void SetWantedValue(bool value);
  // The actual value (through its setter), the wanted value and its validity of another record.
  void Assign(const VZelRecordB& Source);

  Callback OnChange;

private:
  bool valid_ = false;
  bool value_ = false;
  bool wanted_ = false;
};

// An integer value the modem reports; -100 while it is not known.
class VZelRecordIRO : public VZelDECTModemPerifRecord {
public:
  static constexpr int32_t kUndetermined = -100;
  using Callback = std::function<void(VZelRecordIRO* record, int32_t value)>;
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  virtual int32_t GetActual() const { return actual_; }
  virtual bool Known() const { return GetActual() != kUndetermined; }
  virtual void SetActual(int32_t value);

  Callback OnChange;

protected:
  int32_t actual_ = kUndetermined;
};

// An integer value with a wanted value; the wanted value is valid while it is not -100.
class VZelRecordI : public VZelRecordIRO {
public:
  using VZelRecordIRO::VZelRecordIRO;

  int32_t WantedValue = kUndetermined;
  bool GetWantedValid() const { return WantedValue != kUndetermined; }
};
