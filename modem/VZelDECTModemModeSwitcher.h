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
  // Where the escape stands.
  enum : int {
    psQuiet = 0,        // a byte went out: the quiet time before an escape runs
    psEscapeMay = 1,    // quiet long enough: a "+" starts the escape
    psPlus1 = 2,
    psPlus2 = 3,
    psReply = 4,        // "+++" sent: the reply awaited, up to psReplyLast
    psReplyO = 5,
    psReplyOK = 6,
    psReplyDigit = 7,   // "0"
    psReplyX = 8,       // "X": its number next
    psReplyDigits = 9,
    psReplyEnd = 10,    // a whole reply word or number: the CR next
    psReplyCr = 11,     // the LF next, which means command mode
    psReplyE = 30,      // "E", "ER", "ERR", "ERRO"
    psReplyER = 31,
    psReplyERR = 32,
    psReplyERRO = 33,
    psReplyLast = 39,
    psEscSent = 40,     // NUL ESC sent: quiet before the probing "AT", up to psEscSentLast
    psEscSentLast = 49,
  };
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
// or failure ("ERROR", "+CME ERROR:", "+CMS ERROR:", "COMMAND NOT SUPPORT", and NO CARRIER after a
// line that dials, answers, goes online or hangs up), any of which means
// the modem is in command mode; no result within the line's time means it is not.
class VZelDECTModemModeSwitcher_UATXrOKrn : public VZelDECTModemModeSwitcher {
public:
  // Where the command line and its result stand.
  enum : int {
    psIdle = 0,
    psA = 1,
    psAT = 2,           // "AT": a bare CR is the probe
    psCommand = 3,      // a command, up to the CR
    psCommandA = 13,    // "A" after "AT": "AT" again or a command
    psResult = 4,       // the line went out: its result awaited
    psLineStart = 70,   // LF received: a numeric result may follow
    psO = 5,
    psDigit = 7,        // "0" at a line start
    psX = 8,            // "X": its number next
    psDigits = 9,
    psSuccess = 10,     // "OK" or a number: the CR ends it
    psFailure = 6,      // "ERROR": the CR ends it
    psE = 20,           // "E", "ER", "ERR", "ERRO"
    psER = 21,
    psERR = 22,
    psERRO = 23,
    psCmeError = 30,    // "+": "CME ERROR:" (or "CMS") follows, one position a letter
    psCmeErrorEnd = 40, // the CR ends it
    psNotSupport = 50,  // "C": "OMMAND NOT SUPPORT" follows, one position a letter
    psNotSupportEnd = 68,
    psNoCarrier = 80,   // "N" after a dial, answer, online or hang-up: "O CARRIER" follows, one position a letter
    psNoCarrierEnd = 89,
    psCarrierDigit = 90, // "3" (NO CARRIER, V0) at a line start after such a line
    psFinished = 11,    // the result's CR: its LF means command mode
    psAnswered = 12,    // command mode; idle again after the response pause
    psTimedOut = 500,   // no result came for the line
  };
  explicit VZelDECTModemModeSwitcher_UATXrOKrn(VZelDECTModemPerif_DataMode& perif) : perif_(perif) {}

  void ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now) override;
  void Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now, const VZelDECTModemTimeouts& Timeouts) override;
  bool IsIdle() const override;
  bool Success() const { return success_; }
  uint32_t Stamp() const { return t_; }

private:
  void Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch);
  // A result taken as a number (V0) tells the owner, which sets the modem to text results.
  void Finish(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, bool success, bool number = false);

  VZelDECTModemPerif_DataMode& perif_;
  uint32_t t_ = 0;
  bool success_ = false;
  bool nothingYet_ = false; // the line went out and nothing has come back yet
  // The text of the command line going out, and whether it may end with NO CARRIER (ATH, ATD, ATO,
  // ATA), which is then its final result as OK or ERROR is.
  std::string sent_;
  bool carrierMayEnd_ = false;
  static constexpr size_t kMaxSentText = 400;
};
