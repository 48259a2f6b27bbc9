#pragma once
#include <cstdint>
#include <string>

class VZelDECTModem;
class VZelDECTModemPerif_DataMode;
class VZelDECTModemPerif_RecordDataMode;
class VZelDECTModemTimeouts;

// A character-level recogniser that sees every byte sent and received, before any line
// splitting, and moves the data mode when it recognises a sequence.
class VZelDECTModemModeSwitcher {
public:
  virtual ~VZelDECTModemModeSwitcher() = default;

  virtual void SetExprPointer(int Value) { exprPointer_ = Value; }
  int ExprPointer() const { return exprPointer_; }
  virtual void Reset(uint32_t& Now) { SetExprPointer(0); }
  virtual void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) = 0;
  virtual void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) = 0;
  virtual void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) {}
  virtual bool IsIdle() const { return true; }

  VZelDECTModem* Owner = nullptr; // set when the engine adds the switcher

protected:
  // Reports the change through the owner and sets the record (which runs the data-mode handler).
  void SetDataMode(VZelDECTModemPerif_RecordDataMode& Record, int32_t Value, const std::string& Reason);

private:
  int exprPointer_ = 0;
};

// The "+++" escape and its reply: after AfterBoot without a sent byte an escape may start; three
// "+" arm the wait for a reply ("OK", "0", "4", "ERROR" or numeric forms, up to CR LF), which
// means command mode. NUL ESC, the recovery when "+++" got no reply, is followed here too.
class VZelDECTModemModeSwitcher_Plus3OKrn : public VZelDECTModemModeSwitcher {
public:
  explicit VZelDECTModemModeSwitcher_Plus3OKrn(VZelDECTModemPerif_DataMode& perif) : perif_(perif) {}

  void SetExprPointer(int Value) override;
  void Reset(uint32_t& Now) override;
  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) override;
  bool IsIdle() const override;
  uint32_t Stamp() const { return t_; }

private:
  bool Acts(const VZelDECTModemPerif_RecordDataMode& Record) const;
  void Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch);

  VZelDECTModemPerif_DataMode& perif_;
  uint32_t t_ = 0;
};

// The final result of a command line the engine or anybody else sent: success ("OK", "0", X0 ...)
// or failure ("ERROR", "+CME ERROR:", "+CMS ERROR:", "COMMAND NOT SUPPORT"), either of which means
// the modem is in command mode; no result within the line's time means it is not.
class VZelDECTModemModeSwitcher_UATXrOKrn : public VZelDECTModemModeSwitcher {
public:
  explicit VZelDECTModemModeSwitcher_UATXrOKrn(VZelDECTModemPerif_DataMode& perif) : perif_(perif) {}

  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) override;
  bool IsIdle() const override;
  bool Success() const { return success_; }
  uint32_t Stamp() const { return t_; }

private:
  void Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch);
  void Finish(bool success)
  {
    success_ = success;
    SetExprPointer(11);
  }

  VZelDECTModemPerif_DataMode& perif_;
  uint32_t t_ = 0;
  bool success_ = false;
};
