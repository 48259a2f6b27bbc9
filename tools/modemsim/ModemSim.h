#pragma once
#include "tools/devsim/SimDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

class ModemSim;

// One answer of the rule table. `command` is the command as typed after "AT", compared in upper
// case; a trailing "*" matches any rest. A handler, when set, answers in place of `lines` and
// `final`, and may give false to let later rules and the built-in commands answer.
struct Rule {
  std::string command;
  std::vector<std::string> lines; // information lines
  std::string final = "OK";       // verbose final result; "OK", "ERROR", ...
  std::function<bool(ModemSim& modem, const std::string& command, std::vector<std::string>& lines, std::string& final)>
      handler;
};

// A GSM modem as seen from its serial line, driven by bytes and time alone (V.250 and 27.007 as far
// as the tests need them): command lines from "AT" to CR with echo, joined basic and extended
// commands, verbose or numeric results, S-registers, the "+++" escape with its guard times, and a
// data call that passes every byte to an attached device simulator. Answers beyond the built-in
// commands come from `rules`, which later tests extend.
class ModemSim : public devsim::SimDevice {
public:
  enum class Mode { Command, Data, OnlineCommand };

  ModemSim();

  std::string feed(std::string_view bytes, uint32_t now) override;
  std::string tick(uint32_t now) override;

  // The device on the far end of a call (not owned; nullptr: data goes nowhere).
  void attach(devsim::SimDevice* device) { device_ = device; }
  // A call that is already connected, in data mode; a dead one carries nothing to the device.
  void startCall(uint32_t now, bool dead = false);

  Mode mode() const { return mode_; }
  bool inCall() const { return mode_ != Mode::Command; }
  // Every command line taken (the text after "AT"), and the number of escapes recognised.
  const std::vector<std::string>& commandLines() const { return commandLines_; }
  int escapes() const { return escapes_; }

  bool echo = true;     // E1
  bool verbose = true;  // V1
  // The stored profile's result form, which a reset (Z, &F) returns to: false starts in V0.
  bool profileVerbose = true;
  // How the modem ends its lines: CR LF, CR alone, CR CR LF (an output translation on the line) or
  // LF alone.
  enum class LineEnd { CrLf, Cr, CrCrLf, Lf } lineEnd = LineEnd::CrLf;
  bool quiet = false;   // Q0
  bool silent = false;  // a dead modem: no echo, no answer
  bool garbled = false; // every byte it sends arrives mangled, as over a line at the wrong speed
  bool answers = true;  // false: a hung command interpreter that echoes but answers nothing
  // The "ATI" text: by default no maker the detection lists, so it asks "AT+GCAP".
  std::string identity = "KX GSM 1";
  static constexpr const char* kListedIdentity = "ZEL MODEM SIMULATOR";
  std::string capabilities = "+GCAP: +CGSM,+FCLASS"; // empty: "+GCAP" is refused
  std::string connectText = "CONNECT 9600";
  uint32_t dialDelay = 2000; // ms from "D" to the dial result
  uint8_t connectWait = 60;  // S7 after a reset: the seconds a dial waits for the carrier
  std::string dialResult = "CONNECT"; // or "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"
  // What the modem tells after a failed call: the "+CEER" text, S86 and the "I11" cause.
  std::string ceer = "+CEER: No cause information available";
  uint8_t failedS86 = 0;
  int terminationCause = 0;
  // A connected call the network drops this long after CONNECT (0: never): NO CARRIER, command mode.
  uint32_t dropAfter = 0;
  // The carrier goes once the host has sent this many bytes through the call (0: never); nothing more
  // reaches the device, and the modem reports the call's end after its disconnect delay (S10).
  uint32_t dropAfterBytes = 0;
  // The device behind the call falls silent once the host has sent this many bytes through it (0:
  // never); the call stays up.
  uint32_t stallAfterBytes = 0;
  // What a drop does to the serial line besides: nothing, the line goes in place of NO CARRIER (the
  // port reports first), or the line goes kLineGoneDelay ms after NO CARRIER (the modem reports first).
  enum class LineAtDrop { Stays, GoesFirst, GoesAfter } lineAtDrop = LineAtDrop::Stays;
  static constexpr uint32_t kLineGoneDelay = 300;
  std::function<void()> onDrop;
  bool lineGone() const override { return lineGone_; }
  // Runs `action` once, `delay` ms after the first byte or tick the simulator sees.
  void after(uint32_t delay, std::function<void(ModemSim&)> action) { timers_.push_back({delay, std::move(action)}); }
  // The number of the last dial, as typed after "D".
  const std::string& dialled() const { return dialled_; }
  // A data call from another number rings in: "RING" every kRingEvery ms while the modem is in
  // command mode, listed by "+CLCC", until it is hung up ("H", "+CHUP"), answered, a dial takes
  // the line, or the caller gives up after kRings rings. One due in a call finds the line busy.
  void ringIn();
  bool ringing() const { return ringing_; }
  // The call rings in once the modem has answered a command line that holds this text (compared in
  // upper case; empty: never), e.g. "&V", which the check before a dial sends.
  std::string ringAfter;
  // Scheduled events (--incoming, --ring) count from the answer to a command line holding this
  // text, not from the start.
  std::string scheduleAfter;
  std::function<void()> onRing;
  static constexpr uint32_t kRingEvery = 3000;
  static constexpr int kRings = 10;
  std::string callerNumber = "+420777000111";
  // Text put before every answer, as line noise would.
  std::string noise;
  // Answers a bare "AT" only; every other command line is echoed and left without an answer.
  bool bareAtOnly = false;
  // Refuses every hang-up ("H", "+CHUP") with ERROR: a call, its own or one ringing in, stays.
  bool refuseHangup = false;
  // Answers every hang-up ("H", "+CHUP") NO CARRIER, as some modems do when the call went; with
  // hangupKeepsCall the call stays all the same, and "+CLCC" still lists it.
  bool hangupNoCarrier = false;
  bool hangupKeepsCall = false;
  // Hangs at a command line that holds a hang-up: it and every later line are echoed and never
  // answered, and the call stays.
  bool silentHangup = false;
  // Commands that hang: a line reaching one answers the commands before it and then nothing, not even
  // its final result; later lines are answered. "H" matches "H0", "+CPIN" matches "+CPIN?" and
  // "+CPIN=...", "D" every dial; "+CPIN?" only itself.
  std::vector<std::string> silentCommands;
  bool Silenced(const std::string& upperCommand) const;
  // Commands the modem answers late, matched as silentCommands are: a line reaching one answers the
  // commands before it at once and the rest of its answer `ms` later. Until then the interpreter is
  // busy: what the host sends meanwhile is taken, and echoed, only after the late answer.
  struct Late {
    std::string command;
    uint32_t ms = 0;
  };
  std::vector<Late> lateCommands;
  bool answerPending() const { return lateDue_; }
  // A drop of DTR by the host leaves a call up (as AT&D0 does); by default it ends the call (AT&D2).
  bool ignoreDtr = false;
  void dtrDropped(uint32_t now) override;
  // Told when DTR ended a call, and when a call stayed up without DTR.
  std::function<void()> onDtrHangup, onDtrIgnored;

  // Text typed after a "> " prompt (27.005 send and write): a rule handler calls askText, the
  // line ends with the prompt, and the text up to Ctrl-Z goes to `take`, which gives the answer
  // lines and final result. ESC cancels with OK; a text beyond kMaxText is refused with ERROR.
  using TextHandler = std::function<void(const std::string& text, std::vector<std::string>& lines, std::string& final)>;
  static constexpr size_t kMaxText = 1024;
  void askText(TextHandler take) { take_ = std::move(take); }
  bool atPrompt() const { return prompt_; }
  // A mode of its own after a command's CONNECT (OBEX): every byte goes to the handler, which
  // answers and sets `leave` to return to command mode.
  using RawHandler = std::function<std::string(char c, bool& leave)>;
  void enterRaw(RawHandler raw) { raw_ = std::move(raw); }
  bool inRaw() const { return bool(raw_); }
  // An unsolicited result line, sent at the next tick while no command line is being typed.
  void unsolicited(const std::string& line) { unsolicited_.push_back(line); }
  std::array<uint8_t, 256> sreg{}; // S2 escape character, S3 CR, S4 LF, S12 guard time in 1/50 s
  std::vector<Rule> rules;

  uint32_t guardTime() const { return uint32_t(sreg[12]) * 20; }
  void setGuardTime(uint32_t ms) { sreg[12] = uint8_t(ms / 20 > 255 ? 255 : ms / 20); }

private:
  uint32_t lateBy(const std::string& upperCommand) const;
  // A late answer on its way, and the bytes the host sent while it was.
  bool lateDue_ = false;
  uint32_t lateAt_ = 0;
  std::string lateAnswer_, heldInput_;
  std::string feedClear(std::string_view bytes, uint32_t now);
  std::string tickClear(uint32_t now);
  std::string takeCommandChar(char c, uint32_t now);
  std::string runLine(const std::string& text, uint32_t now);
  // One command; false on an error. `result` is set for commands that end the line with their
  // own result (D, O, A).
  bool runCommand(const std::string& cmd, std::vector<std::string>& info, std::string& result, uint32_t now);
  bool runBasic(char letter, int number, std::vector<std::string>& info, std::string& result, uint32_t now);
  std::string resultText(const std::string& verboseText) const;
  std::string infoText(const std::string& line) const;
  const char* eol() const;
  void reset();

  enum class Scan { WaitA, WaitT, Line } scan_ = Scan::WaitA;
  devsim::InputBuffer line_;
  bool overflow_ = false;
  bool hangupHeard_ = false; // the line being run holds a hang-up
  Mode mode_ = Mode::Command;
  devsim::SimDevice* device_ = nullptr;
  bool deadCall_ = false;
  std::vector<std::string> commandLines_;
  int escapes_ = 0;
  // Escape: pluses seen after a guard time of silence, and the time of the last byte from the host.
  int pluses_ = 0;
  uint32_t lastRx_ = 0;
  bool rxSeen_ = false;
  std::string takeTextChar(char c);
  RawHandler raw_;
  TextHandler take_;
  bool prompt_ = false;
  std::string text_;
  std::vector<std::string> unsolicited_;
  struct Timer {
    uint32_t delay;
    std::function<void(ModemSim&)> action;
  };
  std::vector<Timer> timers_;
  bool started_ = false;
  uint32_t start_ = 0;
  void runTimers(uint32_t now);
  bool dropArmed_ = false;
  uint32_t dropAt_ = 0;
  uint32_t callBytes_ = 0; // sent by the host through the call
  bool farStalled() const { return stallAfterBytes > 0 && callBytes_ > stallAfterBytes; }
  bool carrierLost_ = false; // the call is dropped, not yet reported
  std::string dropCall(uint32_t now);
  bool lineGoing_ = false;
  uint32_t lineGoesAt_ = 0;
  bool lineGone_ = false;
  uint32_t now_ = 0; // the time of the last byte or tick
  bool ringing_ = false;
  int ringsLeft_ = 0;
  uint32_t nextRing_ = 0;
  std::string ringTick(uint32_t now);
  // A dial in progress.
  bool dialing_ = false;
  std::string dialled_;
  uint32_t dialAt_ = 0;
};

} // namespace modemsim
