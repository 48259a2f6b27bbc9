#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"

#include <cstdint>
#include <memory>
#include <vector>

class VSettingWord;

// Lays out one word, low byte first.
class VSettingWord2Eep : public VEepSetting {
public:
  explicit VSettingWord2Eep(VSettingWord& word) : Word(word) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

private:
  VSettingWord& Word;
};

// Follows one word setting, its parent.
class VSettingWordDependant : public VSetting {
public:
  explicit VSettingWordDependant(VSettingWord& word);
  virtual uint16_t GetValue() = 0;
  virtual bool SetValue(uint16_t value) = 0;
};

// A 16-bit value of the configuration; owns its dependants and its layout node.
class VSettingWord : public VSetting {
public:
  explicit VSettingWord(VSetting* parent = nullptr);
  ~VSettingWord() override;

  uint16_t GetValue() const { return Value; }
  // A plain change: nothing else is touched (constraints use it).
  bool ChangeValue(uint16_t value);
  // A load (layout read, XML, defaults): leaves the accepted state and marks for refresh, also
  // when the value stays.
  void SetValue(uint16_t value);
  // The bindings of time codes preset the accepted value; the next revert pass makes it the value.
  void SetAcceptedValue(uint16_t value) { AcceptedValue = value; }
  VSettingWord2Eep* GetEep() { return Eep.get(); }

  // Takes ownership; the dependant must have this word as its parent.
  int AddDependant(std::unique_ptr<VSettingWordDependant> dependant);
  std::unique_ptr<VSettingWordDependant> RemoveDependant(VSettingWordDependant* dependant);
  template <class T, class... Args> T& MakeDependant(Args&&... args)
  {
    auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *owned;
    AddDependant(std::move(owned));
    return ref;
  }
  const std::vector<std::unique_ptr<VSettingWordDependant>>& Dependants() const { return Dependants_; }

  void ChildChanged(VSetting* child, bool force) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Value != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;

private:
  uint16_t Value = 0;
  uint16_t AcceptedValue = 0;
  std::vector<std::unique_ptr<VSettingWordDependant>> Dependants_;
  std::unique_ptr<VSettingWord2Eep> Eep;
};
