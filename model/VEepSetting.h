#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VConfigByteArray;
class VEepSettingGroup;

// Source masks of Measure: the status bits of VConfigByteArray::GetByteStatus.
inline constexpr int eeSourceShowing = 16;
inline constexpr int eeSourceMirror = 32;

// A node of the byte layout tree. Positional: it occupies the bytes at the running position where
// its turn comes. Write lays it out (or only advances, when measuring), Measure tells its length
// in an existing image, Read takes its values back from the showing image.
class VEepSetting {
public:
  VEepSetting() = default;
  // Leaves its group, so that a group never holds a node that is gone.
  virtual ~VEepSetting();
  VEepSetting(const VEepSetting&) = delete;
  VEepSetting& operator=(const VEepSetting&) = delete;

  // False when the node cannot lay itself out.
  virtual bool Write(VConfigByteArray& image, int& position, bool measureOnly) = 0;
  // Bytes occupied from position; a byte without the source bit sets missing.
  virtual int Measure(VConfigByteArray& image, int position, int source, bool& missing) = 0;
  // True on an error; length is what Measure gave for this node.
  virtual bool Read(VConfigByteArray& image, int& position, int length) = 0;

  bool IsChanged() const { return LayoutChanged; }
  // A true change climbs to the root until it meets a group already marked changed; a false one
  // (a value that moved but kept its length) climbs only through groups told of nothing yet.
  void MarkChanged(bool changed);
  VEepSettingGroup* Parent() const { return Parent_; }

  // Text of key in section ("EEPROM" when empty) through the device-suffixed lookup.
  static std::string TranslateText(const std::string& key, const std::string& def,
                                   const std::string& section = std::string());

protected:
  bool LayoutChanged = true;

private:
  friend class VEepSettingGroup;
  VEepSettingGroup* Parent_ = nullptr;
};

// An ordered list of child nodes, not owned: whoever created a node frees it.
class VEepSettingGroup : public VEepSetting {
public:
  explicit VEepSettingGroup(std::string name);
  ~VEepSettingGroup() override;

  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  virtual void addSubSetting(VEepSetting* node);
  virtual void Invalidate();
  bool ConsumeSizeChanged();

  const std::string& Name() const { return Name_; }
  bool SizeChanged() const { return SizeChanged_; }
  const std::vector<VEepSetting*>& Children() const { return Children_; }
  bool Enabled = true;

private:
  friend class VEepSetting;
  void Forget(VEepSetting* node);

  std::vector<VEepSetting*> Children_;
  bool SizeChanged_ = true;
  std::string Name_;
};

// A constant byte the device expects.
class VESFixedByte : public VEepSetting {
public:
  explicit VESFixedByte(uint8_t value) : Value(value) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  uint8_t Value;
};

// A constant byte written to the device every time; its stored value is never compared.
class VESFixedByteWA : public VESFixedByte {
public:
  explicit VESFixedByteWA(uint8_t value) : VESFixedByte(value) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// A run of reserved bytes, written as zeros unless they already hold a value to be written.
class VESReserved : public VEepSetting {
public:
  explicit VESReserved(int count) : Count(count) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

private:
  int Count;
};

// The address of a group that lies elsewhere in the memory.
class VESAddr : public VEepSetting {
public:
  static constexpr int NotSet = 70000;
  // The new address is taken when forced or equal; otherwise a developer box. Result: whether
  // the old and the new address differ in being set at all.
  virtual bool setClientAddress(int newAddress, bool force);
  virtual int GetAddress() const { return Address; }
  static bool IsSet(int address) { return address != 0 && address != NotSet; }
  // The word's byte in the image, as it was last measured or read there; -1 before.
  int WordAt() const { return At; }

protected:
  int Address = NotSet;
  int At = -1;
};

// A 16-bit address, low byte first.
class VESAddrWordLH : public VESAddr {
public:
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// The configuration's used length as a 16-bit word, high byte first.
class VESUsedLength2 : public VEepSetting {
public:
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  virtual void Store(VConfigByteArray& image, int position, uint16_t value);
};

// The same word, low byte first.
class VESUsedLength2LH : public VESUsedLength2 {
protected:
  void Store(VConfigByteArray& image, int position, uint16_t value) override;
};
