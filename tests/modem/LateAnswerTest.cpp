// A modem that answers a command of the set-up or of the call's check after that command's time:
// its late answer goes to that command or to none, never to another one, and the call is made or the
// slow command named. Driven on the simulated clock.
#include "ModemRig.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemCalls.h"
#include "modem/VZelModemResponseTimes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// The component that notes which command took each answer line a peripheral handled.
class TracingModem : public VZelModem {
public:
  std::vector<std::pair<std::string, std::string>> taken; // command, line

protected:
  void OfferLine(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override
  {
    const std::string command = ClaimedCommand();
    const bool before = Handled;
    VZelModem::OfferLine(Now, Line, Final, Handled);
    if (Line && Handled && !before) taken.emplace_back(command, Line->substr(0, Line->find_last_not_of("\r\n") + 1));
  }
};

using LateRig = kxtest::GsmNetworkRig<TracingModem>;

std::string Upper(std::string s)
{
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An answer line names its command ("+COPS: ..." is the answer of a "+COPS" command); the
// registration reads answer for each other, as the modem reports either.
bool AnswersCommand(const std::string& line, const std::string& command)
{
  const size_t colon = line.find(':');
  if (line.empty() || (line[0] != '+' && line[0] != '^' && line[0] != '*') || colon == std::string::npos) return true;
  std::string name = Upper(line.substr(0, colon));
  std::string cmd = Upper(command);
  for (std::string* s : {&name, &cmd})
    if (s->rfind("+CGREG", 0) == 0) s->replace(0, 6, "+CREG");
  return cmd.rfind(name, 0) == 0 && (cmd.size() == name.size() || !std::isalnum(static_cast<unsigned char>(cmd[name.size()])));
}

struct LateCase {
  const char* command; // answered late
  uint32_t pastItsTime; // ms past the command's own time
  bool echo;
  // "": the call must be made; else the call is made, or this command is named (its answer came
  // too late to wait for, on a line it may share with others).
  const char* needed;
};

class LateAnswer : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateAnswer, GoesToItsCommandOrToNoneAndTheCallIsMadeOrTheCommandNamed)
{
  const LateCase& c = GetParam();
  LateRig rig;
  rig.sim.echo = c.echo;
  rig.sim.lateCommands = {{c.command, ModemResponseTime(c.command) + c.pastItsTime}};
  VZelModemPerifRecord_Call* call = rig.modem.Calls().AddCall();
  call->WantedPhone = "123456";
  call->WantedType = vzmctData;
  call->RequestCallConnect();
  const uint64_t serial = call->Serial();
  const auto up = [&] {
    auto* k = rig.modem.Calls().CallBySerial(serial);
    return k && k->State() == vzmcsActive && rig.Mode() == 1;
  };
  ASSERT_TRUE(rig.RunUntil([&] { return up() || !rig.modem.NeededUnanswered().empty(); }, 120000))
      << ::testing::PrintToString(rig.sent);
  for (const auto& [command, line] : rig.modem.taken)
    EXPECT_TRUE(AnswersCommand(line, command)) << line << " taken by " << command;
  if (*c.needed == 0 || rig.modem.NeededUnanswered().empty()) {
    ASSERT_TRUE(up()) << rig.modem.NeededUnanswered() << ::testing::PrintToString(rig.sent);
    EXPECT_EQ(rig.sim.dialled(), "123456");
    EXPECT_EQ(rig.modem.Network().Signal, rig.net->signal);
    EXPECT_EQ(rig.modem.CommandCPIN().State(), vzmpCPINReady);
  } else {
    // Too late to wait for: named truly, the command the modem was slow on, and no call.
    EXPECT_EQ(rig.modem.NeededUnanswered(), c.needed);
    EXPECT_FALSE(rig.sim.inCall());
  }
}

std::vector<LateCase> Rows()
{
  // The commands a call waits for, those it reads for its check and settings it makes.
  struct Command {
    const char* command;
    const char* neededWhenVeryLate; // named when even the wait after its time-out brings nothing
  };
  const Command kCommands[] = {{"+CPIN?", "+CPIN?"}, {"+COPS?", "+COPS?"}, {"+CSQ", ""},   {"+CGREG?", ""},
                               {"+CBST?", ""},       {"+CMEE=2", ""},       {"+CGREG=2", ""}, {"+COPS=3,1", ""},
                               {"+CCID", ""},        {"+CLCC", ""},         {"&V", ""}};
  std::vector<LateCase> rows;
  for (const Command& k : kCommands)
    for (const bool echo : {true, false})
      for (const uint32_t late : {500u, 1500u, 4000u}) {
        // A modem that echoes shows where the next line's answer begins: an answer later than the
        // wait after its time-out is dropped, and one the call needs is named. One that does not echo
        // is waited for longer.
        const bool named = echo && late > 1500;
        rows.push_back({k.command, late, echo, named ? k.neededWhenVeryLate : ""});
      }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Commands, LateAnswer, ::testing::ValuesIn(Rows()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.command; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    else if (*p == '?') name += "Read";
    else if (*p == '=') name += "Set";
  }
  return name + "_" + std::to_string(info.param.pastItsTime) + (info.param.echo ? "_Echo" : "_NoEcho");
});

} // namespace
