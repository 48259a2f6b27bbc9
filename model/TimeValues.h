#pragma once
#include "model/TimeZoneRule.h"
#include "platform/Clock.h"
#include "model/VSettingVarByteArray.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One time for every clock value the program refills at a layout of the images it is lent to: the
// time of the first refill. Two layouts compared byte by byte then differ only where their settings
// do, not where the second turned between them. A layout of an image without one takes the PC clock.
class WriteClockHold {
public:
  WriteClockHold() = default;
  WriteClockHold(const WriteClockHold&) = delete;
  WriteClockHold& operator=(const WriteClockHold&) = delete;

  // The image's layouts take the hold's time while one lives.
  class Lent {
  public:
    Lent(WriteClockHold& hold, VConfigByteArray& image);
    ~Lent();
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

  private:
    VConfigByteArray& image_;
    WriteClockHold* previous_;
  };

  // The local or UTC time of the first refill under the hold.
  platform::TDateTime Time(bool local);

private:
  bool taken_ = false;
  platform::TDateTime local_ = 0, utc_ = 0;
};

// A 4-byte value; as a week time: seconds, minutes, hours (packed BCD) and the day (a plain number).
class VSVBA_4 : public VSettingVarByteArray {
public:
  // The bytes of initial, low byte first, are the value and the accepted value.
  VSVBA_4(VSetting* parent, uint32_t initial);
  // Presets one byte: leaves the accepted state, marks for refresh, raises no event.
  void SetByte(int index, uint8_t value);
};

// Fixed-length layout: the value's bytes; a missing byte is flagged once.
class VSVBA_Fixed2Eep : public VSettingVarByteArray2Eep {
public:
  VSVBA_Fixed2Eep(VSettingVarByteArray& setting, int length) : VSettingVarByteArray2Eep(setting), Length(length) {}
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;

private:
  int Length;
};

// Splits a week time into four byte settings for the page's controls.
class VSVBA_42BypassTime : public VSettingVarByteArrayDependant {
public:
  explicit VSVBA_42BypassTime(VSettingVarByteArray& value);
  ~VSVBA_42BypassTime() override;

  // None outside 0 to 3.
  VSettingByte* GetPart(int index);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }

  std::string GetValue() override;
  bool SetValue(const std::string& bytes) override;
  void ChildChanged(VSetting* child, bool force) override;
  void Refresh() override;
  bool DoPass(int pass) override;
  bool DiffersFromAccepted() override { return Current != AcceptedBytes; }
  bool Accept() override;
  bool Revert() override;
  // "day h:mm:ss", such as "1 8:30:00".
  bool SaveToXml() override;
  bool LoadFromXml() override;

private:
  std::array<std::unique_ptr<VSettingByte>, 4> Parts;
  std::array<uint8_t, 4> Current{};
  std::array<uint8_t, 4> AcceptedBytes{};
  IXmlElement* XmlNode = nullptr;
};

// Sets the mask bits of its byte while the start week time lies after the stop (a window over the
// end of the week).
class VSettingBitValidatorBypassOverSunday : public VSettingByteDependant {
public:
  VSettingBitValidatorBypassOverSunday(VSettingByte& byte, uint8_t mask, VSVBA_4& start, VSVBA_4& stop)
      : VSettingByteDependant(byte), Mask(mask), Start(start), Stop(stop)
  {
  }
  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }
  bool ApplyConstraint() override;

private:
  uint8_t Mask;
  VSVBA_4& Start;
  VSVBA_4& Stop;
};

// The device clock: seconds, minutes, hours (BCD), day of the week (Monday 1 .. Sunday 7), day,
// month, year in the century (BCD); refilled from the PC clock plus 10 s at every write.
class VSVBA_7 : public VSettingVarByteArray {
public:
  VSVBA_7(VSetting* parent, bool localTime);
  // From the hold's time when a layout lends one.
  void Refill(WriteClockHold* hold = nullptr);
  bool Revert() override;
  // "20yy-mm-dd dow h:mm:ss".
  bool SaveToXml() override;
  bool LoadFromXml() override;

private:
  bool LocalTime;
};

struct ClockTextOptions {
  bool zeroTerminated;  // text then a zero byte; else the length byte 17 then the text
  bool utc;             // else local time
};

// The clock as "yy/mm/dd,hh:mm:ss" for a GSM module's clock command; refilled at every write.
class VSVBA_TimeATCCLK : public VSettingVarByteArray {
public:
  VSVBA_TimeATCCLK(VSetting* parent, ClockTextOptions options);
  void Refill(WriteClockHold* hold = nullptr);
  bool Revert() override;
  bool SaveToXml() override;
  // The value always comes from the PC clock: true only without an element.
  bool LoadFromXml() override;

private:
  ClockTextOptions Options;
};

// The PC's time-zone and daylight-saving rule in 18 bytes; refilled at every write.
class VSVBA_TZIbrask : public VSettingVarByteArray {
public:
  explicit VSVBA_TZIbrask(VSetting* parent = nullptr);
  void Refill();
  bool Revert() override;
  // Children "daylight" and "standard": "month-occurrence dow h:mm:ss +offset".
  bool SaveToXml() override;
  bool LoadFromXml() override;
};

// The layout node of the three clock settings refills the value before a real write.
class VSVBA_Refilled2Eep : public VSVBA_Fixed2Eep {
public:
  VSVBA_Refilled2Eep(VSettingVarByteArray& setting, int length, std::function<void(WriteClockHold*)> refill)
      : VSVBA_Fixed2Eep(setting, length), RefillValue(std::move(refill))
  {
  }
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;

private:
  std::function<void(WriteClockHold*)> RefillValue;
};

// The layout nodes of the time settings, one class each.
class VSVBA_42Eep : public VSVBA_Fixed2Eep {
public:
  explicit VSVBA_42Eep(VSettingVarByteArray& setting) : VSVBA_Fixed2Eep(setting, 4) {}
};

class VSVBA_72Eep : public VSVBA_Refilled2Eep {
public:
  VSVBA_72Eep(VSettingVarByteArray& setting, std::function<void(WriteClockHold*)> refill)
      : VSVBA_Refilled2Eep(setting, 7, std::move(refill))
  {
  }
};

class VSVBA_TimeATCCLK2Eep : public VSVBA_Refilled2Eep {
public:
  VSVBA_TimeATCCLK2Eep(VSettingVarByteArray& setting, std::function<void(WriteClockHold*)> refill)
      : VSVBA_Refilled2Eep(setting, 18, std::move(refill))
  {
  }
};

class VSVBA_TZIbrask2Eep : public VSVBA_Refilled2Eep {
public:
  VSVBA_TZIbrask2Eep(VSettingVarByteArray& setting, std::function<void(WriteClockHold*)> refill)
      : VSVBA_Refilled2Eep(setting, 18, std::move(refill))
  {
  }
};

// The 18 bytes of a time-zone rule.
std::string TimeZoneRuleBytes(const TimeZoneInformation& info);
