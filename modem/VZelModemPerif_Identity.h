#pragma once
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif.h"
#include "modem/VZelDECTModemPerifRecord.h"
#include "platform/Event.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

using TNotifyEvent = platform::Event<void(void* Sender)>;
class VZelModemPerifRecord_CPIN;

// Who made the modem and which SIM is in it, as read once per modem start.
class VZelModemPerifRecord_Identity : public VZelDECTModemPerifRecord {
public:
  enum Field { fManufacturer, fModel, fRevision, fIMEI, fIMSI, fICCID, FieldCount };
  struct Value {
    bool Valid = false;
    std::string Text;
  };
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;

  bool Enabled = true;
  const Value& Get(Field f) const { return values_[f]; }
  const Value& Manufacturer() const { return values_[fManufacturer]; }
  const Value& Model() const { return values_[fModel]; }
  const Value& Revision() const { return values_[fRevision]; }
  const Value& IMEI() const { return values_[fIMEI]; }
  const Value& IMSI() const { return values_[fIMSI]; }
  const Value& ICCID() const { return values_[fICCID]; }
  // Stores the pair when it differs and announces the change.
  void Set(Field f, bool Valid, const std::string& Text);
  void Clear();
  void Assign(const VZelModemPerifRecord_Identity& other) { Enabled = other.Enabled; }

  std::function<void()> OnChange;

private:
  bool MakerModelRevisionValid() const;
  std::array<Value, FieldCount> values_{};
};

// Reads maker, model, revision, IMEI, IMSI and ICCID, basic command forms first, and remembers per
// command variant whether the modem takes it.
class VZelModemPerif_Identity : public VZelDECTModemPerif {
public:
  static constexpr int kVariants = 12;
  // What the peripheral awaits: the answer to one command variant (basic form before the extended
  // one); once it is in, only the final result.
  enum class Awaited : uint8_t {
    Nothing,
    GMI,
    CGMI,
    GMM,
    CGMM,
    GMR,
    CGMR,
    GSN,
    CGSN,
    CIMI,
    CCID,
    CXXCID,
    SCID,
    FinalResult,
  };

  // `cpin` gives the SIM state that the ICCID query waits for.
  VZelModemPerif_Identity(VZelDECTModem* owner, VZelModemPerifRecord_Identity& record, TNotifyEvent& changed,
                          const VZelModemPerifRecord_CPIN& cpin);

  // Called with maker and model once either is read; the modem component passes it to all its
  // peripherals.
  std::function<void(const std::string& Maker, const std::string& Model)> OnIdentified;

  void Restart(uint32_t Now) override;
  void Stop(uint32_t Now) override;
  void Detach() override { detached_ = true; }
  void ModemIdentified(const std::string& Maker, const std::string& Model);
  void ActivePoll(uint32_t Now) override;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override;
  void CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict) override;
  void TakeCommand(uint32_t Now, std::string& Commands) override;
  std::string GetHint() override;
  bool IsReady() override;
  bool IsBusy() override { return GetBusy() || waiting_ != Awaited::Nothing; }

  Awaited Waiting() const { return waiting_; }
  // Support of a command variant: 0 not known, 1 answered, 2 failed.
  uint8_t Support(Awaited variant) const { return support_.at(size_t(variant) - 1); }
  bool AskedAlone(Awaited variant) const { return alone_.at(size_t(variant) - 1); }
  bool MakerFirst() const { return makerFirst_; }

private:
  void SetWaiting(Awaited state);
  static bool IsVariant(Awaited a) { return a >= Awaited::GMI && a <= Awaited::SCID; }
  void StoreAnswer(std::string line);

  VZelModemPerifRecord_Identity& record_;
  TNotifyEvent& changed_;
  const VZelModemPerifRecord_CPIN& cpin_;
  bool detached_ = false;
  Awaited waiting_ = Awaited::Nothing;
  std::array<uint8_t, kVariants> support_{};
  // Asked inside a joined line that failed: asked alone next, so that its own ERROR is told apart.
  std::array<bool, kVariants> alone_{};
  std::array<bool, kVariants> inLine_{}; // on the line out, its result not yet in
  bool makerFirst_ = false;
};
