#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"
#include "platform/Event.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class VSettingByte;
class VSettingByteDependant;
class VSettingBit;

// Sender, Force, Value (the handler may change it: what it leaves there is the new value), OldValue.
using TSettingByteChangeEvent = platform::Event<void(VSettingByte& sender, bool force, uint8_t& value, uint8_t oldValue)>;

// Lays out one byte setting.
class VSettingByte2Eep : public VEepSetting {
public:
  explicit VSettingByte2Eep(VSettingByte& byte) : Byte(byte) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

private:
  VSettingByte& Byte;
};

// One byte of the configuration; owns its dependants (bindings, constraints, validators) and its
// layout node.
class VSettingByte : public VSetting {
public:
  explicit VSettingByte(VSetting* parent = nullptr);
  ~VSettingByte() override;

  // Takes ownership; the dependant's index. The dependant must have this byte as its parent.
  virtual int AddDependant(std::unique_ptr<VSettingByteDependant> dependant);
  // Gives ownership back; the last entry takes the freed place. Empty when not found.
  virtual std::unique_ptr<VSettingByteDependant> RemoveDependant(VSettingByteDependant* dependant);
  template <class T, class... Args> T& MakeDependant(Args&&... args)
  {
    auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *owned;
    AddDependant(std::move(owned));
    return ref;
  }
  virtual uint8_t GetValue() const { return Value; }
  // A load (layout read, XML, defaults): leaves the accepted state so the next refresh keeps it.
  virtual void LoadValue(uint8_t value);
  // Leaves the accepted state, the value unchanged: an image read gives it.
  void MarkGiven();
  // A plain change: the accepted state and the refresh flag stay as they are.
  bool SetValue(uint8_t value);
  uint8_t GetAcceptedValue() const { return AcceptedValue; }
  uint8_t GetImageValue() const { return ImageValue; }
  void SetImageValue(uint8_t value) { ImageValue = value; }
  VSettingByte2Eep* GetEep() { return Eep.get(); }
  const std::vector<std::unique_ptr<VSettingByteDependant>>& Dependants() const { return Dependants_; }

  void ChildChanged(VSetting* child, bool force) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Value != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;

  TSettingByteChangeEvent OnChange;

private:
  void Replace(uint8_t value, bool force);

  uint8_t Value = 0;
  uint8_t AcceptedValue = 0;
  uint8_t ImageValue = 0;
  std::vector<std::unique_ptr<VSettingByteDependant>> Dependants_;
  std::unique_ptr<VSettingByte2Eep> Eep;
};

// Follows one byte setting, its parent.
class VSettingByteDependant : public VSetting {
public:
  explicit VSettingByteDependant(VSettingByte& byte) : VSetting(&byte) {}
  // The value the dependant holds.
  virtual uint8_t GetValue() = 0;
  // Takes the byte's value; whether the dependant's own copy changed.
  virtual bool SetValue(uint8_t value) = 0;
};

// Follows one bit setting, its parent.
class VSettingBitDependant : public VSetting {
public:
  explicit VSettingBitDependant(VSettingBit& bit);
  virtual bool GetValue() = 0;
  virtual bool SetValue(bool value) = 0;
};

// One bit of an option byte; no layout node of its own.
class VSettingBit : public VSetting {
public:
  explicit VSettingBit(VSetting* parent = nullptr) : VSetting(parent) {}
  ~VSettingBit() override;

  virtual int AddDependant(std::unique_ptr<VSettingBitDependant> dependant);
  virtual std::unique_ptr<VSettingBitDependant> RemoveDependant(VSettingBitDependant* dependant);
  template <class T, class... Args> T& MakeDependant(Args&&... args)
  {
    auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *owned;
    AddDependant(std::move(owned));
    return ref;
  }
  virtual bool GetValue() const { return Value; }
  virtual void LoadValue(bool value);
  bool SetValue(bool value);
  const std::vector<std::unique_ptr<VSettingBitDependant>>& Dependants() const { return Dependants_; }

  void ChildChanged(VSetting* child, bool force) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Value != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;

private:
  bool Value = false;
  bool AcceptedValue = false;
  std::vector<std::unique_ptr<VSettingBitDependant>> Dependants_;
};

// Splits a byte into eight bit settings; bit i stands for the mask 1 << i.
class VSettingBitByte : public VSettingByteDependant {
public:
  explicit VSettingBitByte(VSettingByte& byte);
  ~VSettingBitByte() override;

  // None outside 0 to 7.
  VSettingBit* GetBit(int index);
  uint8_t GetValue() override { return Current; }
  bool SetValue(uint8_t value) override;

  void ChildChanged(VSetting* child, bool force) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Current != AcceptedByte; }
  bool Accept() override;
  bool Revert() override;

private:
  std::array<std::unique_ptr<VSettingBit>, 8> Bits;
  uint8_t Current = 0;
  uint8_t AcceptedByte = 0;
};
