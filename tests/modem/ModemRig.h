#pragma once
// The modem engine wired to the simulated modem: fake channel, root distributor and a simulated
// line, all driven by the fake clock; a scripted peripheral stands for the later ones.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "support/FakeClock.h"
#include "support/RunUntil.h"
#include "tools/devsim/SimLine.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/ModemSim.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kxtest {

// A rule of the simulated modem: the command, its information lines and its final result.
inline modemsim::Rule Answer(std::string command, std::vector<std::string> lines, std::string final = "OK")
{
  modemsim::Rule r;
  r.command = std::move(command);
  r.lines = std::move(lines);
  r.final = std::move(final);
  return r;
}

// Sends queued commands, as many per line as the engine takes, when nobody must wait; recognises
// them at the head of the pending commands and logs every line and final result it is given.
class ScriptPerif : public VZelDECTModemPerif {
public:
  using VZelDECTModemPerif::VZelDECTModemPerif;

  struct Cmd {
    std::string text;
    bool first = false, last = false;
  };

  void ActivePoll(uint32_t Now) override
  {
    if (throwInPoll) throw std::runtime_error("scripted failure");
    if (!outstanding.empty() || queue.empty() || Owner()->MustWait(Now, this)) return;
    while (!queue.empty() && AddCommand(queue.front().text, queue.front().first, queue.front().last)) {
      // One the engine leaves out goes nowhere: no answer is awaited for it.
      const bool left = verdict != VZelUnansweredVerdict::AskAgain &&
                        std::find(unanswered.begin(), unanswered.end(), queue.front().text) != unanswered.end();
      if (!left) outstanding.push_back(queue.front().text);
      queue.pop_front();
    }
  }
  void TakeCommand(uint32_t Now, std::string& Commands) override
  {
    for (const std::string& c : outstanding) {
      if (Commands.compare(0, c.size(), c) == 0 && (Commands.size() == c.size() || Commands[c.size()] == ';' || Commands[c.size()] == ' ')) {
        Commands.erase(0, c.size());
        claimed = c;
        return;
      }
    }
  }
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override
  {
    const int32_t code = Owner()->LastResult();
    if (Line && code == -2) {
      log.push_back("lost " + Join());
      for (auto it = outstanding.rbegin(); it != outstanding.rend(); ++it) queue.push_front({*it});
      outstanding.clear();
      claimed.clear();
      return;
    }
    if (Line) {
      if (*Line != "\r\n") log.push_back(claimed + " < " + Line->substr(0, Line->find('\r')));
      return;
    }
    if (claimed.empty()) return;
    log.push_back(claimed + " = " + std::to_string(code));
    std::erase(outstanding, claimed);
    claimed.clear();
  }
  void CommandUnanswered(uint32_t, VZelUnansweredVerdict& Verdict) override
  {
    if (claimed.empty()) return;
    unanswered.push_back(claimed);
    Verdict = verdict;
  }
  void Stop(uint32_t) override
  {
    if (!requeueOnStop) log.push_back("stopped " + Join());
    for (auto it = outstanding.rbegin(); it != outstanding.rend() && requeueOnStop; ++it) queue.push_front({*it});
    outstanding.clear();
    claimed.clear();
  }
  std::string GetHint() override { return "script"; }
  bool IsReady() override { return ready; }
  bool IsBusy() override { return GetBusy(); }
  void Busy(bool value) { SetBusy(value); }

  std::string Join() const
  {
    std::string s;
    for (const std::string& c : outstanding) s += (s.empty() ? "" : ",") + c;
    return s;
  }

  std::deque<Cmd> queue;
  std::vector<std::string> outstanding;
  std::string claimed;
  std::vector<std::string> log;
  bool ready = true;
  bool throwInPoll = false;
  bool requeueOnStop = true; // false: commands out when the engine stops are given up and logged
  VZelUnansweredVerdict verdict = VZelUnansweredVerdict::AskAgain; // for a command unanswered alone
  std::vector<std::string> unanswered;                              // those the engine told of
};

// The engine with a scripted peripheral appended, as the GSM component appends its own; CONNECT
// counts as a final result and confirms "O", as it does for the GSM component.
class TestModem : public VZelDECTModem {
public:
  explicit TestModem(bool gsmResults = false)
      : VZelDECTModem(nullptr, Classes(gsmResults)), gsmResults_(gsmResults)
  {
    script = static_cast<ScriptPerif*>(AddPerif(std::make_unique<ScriptPerif>(this)));
  }
  ScriptPerif* script;

  using VZelDECTModem::AddPerif;
  using VZelDECTModem::AddSwitcher;
  using VZelDECTModem::BeginRawPass;
  using VZelDECTModem::ClassifyFinalResult;

protected:
  int32_t ClassifyFinalResult(const std::string& Line) override
  {
    if (gsmResults_ && Line.rfind("CONNECT", 0) == 0) return 1;
    return VZelDECTModem::ClassifyFinalResult(Line);
  }

private:
  struct GsmDataMode : VZelDECTModemPerif_RecordDataMode {
    using VZelDECTModemPerif_RecordDataMode::VZelDECTModemPerif_RecordDataMode;
    bool AcceptsResult(int32_t Code) const override { return Code == 0 || Code == 1; }
  };
  static VZelDECTModemClasses Classes(bool gsm)
  {
    VZelDECTModemClasses c;
    if (gsm) c.DataMode = [](VZelDECTModem* m) { return std::make_unique<GsmDataMode>(m); };
    return c;
  }
  bool gsmResults_;
};

// The engine with GSM results, as the rig below uses it by default.
struct GsmTestModem : TestModem {
  GsmTestModem() : TestModem(true) {}
};

// Any modem component on the simulated line; ModemRig holds the engine with a scripted peripheral.
template <class Modem> class BasicModemRig : public SteppedRig<BasicModemRig<Modem>> {
public:
  BasicModemRig() : line(std::make_unique<devsim::SimLine>(sim, 0))
  {
    root.SetComHandler(&channel);
    root.SetDoTimerAfterData(false);
    channel.Open();
    modem.setObjectName("VZelModem1");
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    modem.OnError.Set(this, [this](VZelDECTModem*, VZelDECTModemError code, const std::string& text) {
      if (code <= VZelDECTModemError_Nothing4Times) errors.push_back(int(code));
      else debug.push_back(text);
    });
    modem.Changed_Present.Set(this, [this](void*, Tristate v) { presence.push_back(v); });
    modem.Changed_DataMode.Set(this, [this](void*, int32_t v) { modes.push_back(v); });
  }
  ~BasicModemRig()
  {
    modem.SetDistributor(nullptr);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
  }
  BasicModemRig(const BasicModemRig&) = delete;
  BasicModemRig& operator=(const BasicModemRig&) = delete;

  uint32_t Now() const { return platform::TickCount(); }
  int32_t Mode() { return modem.DataMode().GetActual(); }
  bool ReachCommandMode() { return this->RunUntil([this] { return Mode() == 0 && modem.Present().Ready; }, 20000); }
  // Lines sent from `from` on, with the time each went out.
  std::vector<std::string> Lines(size_t from = 0) const
  {
    return std::vector<std::string>(sent.begin() + long(std::min(from, sent.size())), sent.end());
  }

  FakeClock clock;
  FakeCommChannel channel;
  VZelTopDistributor root;
  modemsim::ModemSim sim;
  std::unique_ptr<devsim::SimLine> line;
  // A line at this rate from now on (nothing may be on the way).
  void SetBaud(unsigned baud) { line = std::make_unique<devsim::SimLine>(sim, baud); }
  Modem modem;
  std::vector<std::string> sent;
  std::vector<uint32_t> sentAt;
  std::vector<int> errors;
  std::vector<std::string> debug;
  std::vector<Tristate> presence;
  std::vector<int32_t> modes;

private:
  friend class SteppedRig<BasicModemRig<Modem>>;
  void Forward()
  {
    for (const std::string& block : channel.SentBlocks()) {
      sent.push_back(block);
      sentAt.push_back(Now());
      line->hostSend(block, Now());
    }
    channel.ClearSent();
  }
  void StepOne()
  {
    clock.Advance(1);
    Forward();
    const std::string in = line->advance(Now());
    if (!in.empty()) channel.Receive(in);
    Forward();
    if (++ms_ % 10 == 0) {
      root.TimerTick();
      Forward();
    }
  }
  uint32_t ms_ = 0;
};

using ModemRig = BasicModemRig<GsmTestModem>;

// The modem component against a simulated modem with an unlocked SIM in a network, so the SIM and
// network peripherals let calls go.
template <class Modem> struct GsmNetworkRig : BasicModemRig<Modem> {
  GsmNetworkRig()
  {
    card->locked = false;
    modemsim::InstallGsmSimCard(this->sim, card);
    modemsim::InstallGsmNetwork(this->sim, net, card);
  }
  std::shared_ptr<modemsim::GsmSimCard> card = std::make_shared<modemsim::GsmSimCard>();
  std::shared_ptr<modemsim::GsmNetwork> net = std::make_shared<modemsim::GsmNetwork>();
};

} // namespace kxtest
