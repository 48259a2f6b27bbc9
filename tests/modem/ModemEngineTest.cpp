// The AT-command engine against the simulated modem: line joining, answers, pacing, line units.
#include "ModemRig.h"
#include "support/DebugNoteCounter.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using kxtest::Answer;
using kxtest::ModemRig;
using kxtest::ScriptPerif;

class ModemEngine : public ::testing::Test {
protected:
  void SetUp() override
  {
    rig.sim.rules.push_back(Answer("+CSQ", {"+CSQ: 20,0"}));
    rig.sim.rules.push_back(Answer("+CREG?", {"+CREG: 0,1"}));
    ASSERT_TRUE(rig.ReachCommandMode());
    first = rig.sent.size();
  }
  void Queue(std::vector<ScriptPerif::Cmd> cmds)
  {
    for (auto& c : cmds) rig.modem.script->queue.push_back(c);
  }
  bool RunUntilQuiet(uint32_t limit = 30000)
  {
    auto& s = *rig.modem.script;
    return rig.RunUntil([&] { return s.queue.empty() && s.outstanding.empty(); }, limit);
  }

  ModemRig rig;
  size_t first = 0;
};

TEST_F(ModemEngine, JoinedLineEndsBothCommandsWithOneOk)
{
  Queue({{"+CSQ"}, {"+CREG?"}});
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(rig.Lines(first), std::vector<std::string>{"AT+CSQ;+CREG?\r"});
  // The echo names the commands; both information lines come while "+CSQ" is claimed.
  EXPECT_EQ(rig.modem.script->log, (std::vector<std::string>{"+CSQ < +CSQ: 20,0", "+CSQ < +CREG: 0,1", "+CSQ = 0",
                                                             "+CREG? = 0"}));
  EXPECT_TRUE(rig.modem.Pending().empty());
}

TEST_F(ModemEngine, FailedJoinedLineGoesOneCommandPerLineUntilThreeOks)
{
  int calls = 0;
  modemsim::Rule fail;
  fail.command = "+CREG?";
  fail.handler = [&](modemsim::ModemSim&, const std::string&, std::vector<std::string>& lines, std::string& final) {
    if (++calls == 1) final = "ERROR";
    else lines = {"+CREG: 0,1"};
    return true;
  };
  rig.sim.rules.insert(rig.sim.rules.begin(), fail);
  Queue({{"+CSQ"}, {"+CREG?"}, {"+CSQ"}, {"+CREG?"}, {"+CSQ"}});
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(rig.Lines(first), (std::vector<std::string>{"AT+CSQ;+CREG?;+CSQ;+CREG?;+CSQ\r", "AT+CSQ\r", "AT+CREG?\r",
                                                        "AT+CSQ\r", "AT+CREG?;+CSQ\r"}));
  // The failure reaches the peripheral once, for all its commands of the line.
  auto& log = rig.modem.script->log;
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("lost", 0) == 0; }), 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "lost +CSQ,+CREG?,+CSQ,+CREG?,+CSQ"), log.end());
  EXPECT_EQ(rig.modem.Options().CurrentLimit, 50);
}

TEST_F(ModemEngine, ErrorPausesTheNextCommandLongerThanOk)
{
  rig.sim.rules.insert(rig.sim.rules.begin(), Answer("+CGMI", {}, "ERROR"));
  for (const char* cmd : {"+CGMI", "+CSQ"}) {
    Queue({{cmd, true, true}, {"+CREG?", true, true}});
    ASSERT_TRUE(RunUntilQuiet());
  }
  // Each command goes alone: the second waits for the first's result.
  ASSERT_EQ(rig.Lines(first), (std::vector<std::string>{"AT+CGMI\r", "AT+CREG?\r", "AT+CSQ\r", "AT+CREG?\r"}));
  const auto gap = [&](size_t i) { return rig.sentAt[first + i + 1] - rig.sentAt[first + i]; };
  EXPECT_GE(gap(0), 5000u);
  EXPECT_LE(gap(0), 5030u);
  EXPECT_GE(gap(2), 100u);
  EXPECT_LE(gap(2), 130u);
}

struct JoinCase {
  std::vector<ScriptPerif::Cmd> cmds;
  std::string line;
};

class LineJoining : public ModemEngine, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(LineJoining, BuildsTheLine)
{
  Queue(GetParam().cmds);
  rig.RunUntil([&] { return rig.sent.size() > first; }, 5000);
  ASSERT_GT(rig.sent.size(), first);
  EXPECT_EQ(rig.sent[first], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineJoining,
    ::testing::Values(JoinCase{{{"E0"}, {"+CSQ"}}, "ATE0 +CSQ\r"}, JoinCase{{{"+CSQ"}, {"E0"}}, "AT+CSQ;E0\r"},
                      // first, middle and last parts in their places whatever the order of adding
                      JoinCase{{{"+CREG?", false, true}, {"V1", true, false}, {"+CSQ"}}, "ATV1 +CSQ;+CREG?\r"},
                      // a command that goes alone closes the line
                      JoinCase{{{"+COPS?", true, true}, {"+CSQ"}}, "AT+COPS?\r"},
                      // 10 + 38 + 1 stays below 50; one character more reaches it
                      JoinCase{{{"+CSQ12345x"}, {"+" + std::string(37, 'A')}}, "AT+CSQ12345x;+" + std::string(37, 'A') + "\r"},
                      JoinCase{{{"+CSQ12345x"}, {"+" + std::string(38, 'A')}}, "AT+CSQ12345x\r"},
                      // a first command longer than the limit still goes, alone
                      JoinCase{{{"+" + std::string(60, 'B')}, {"+CSQ"}}, "AT+" + std::string(60, 'B') + "\r"}));

TEST_F(ModemEngine, ZeroLimitSendsOneCommandPerLine)
{
  VZelDECTModem fresh; // never loaded: the limit stays 0 until the first OK
  EXPECT_TRUE(fresh.AddCommand("+CSQ", false, false));
  EXPECT_FALSE(fresh.AddCommand("E0", false, false));
}

struct UnitCase {
  std::string received;
  std::vector<std::string> lines; // what reached the peripherals as lines or results
};

class LineUnits : public ModemEngine, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(LineUnits, SplitsReceivedData)
{
  auto& s = *rig.modem.script;
  s.outstanding = {"+X"};
  s.claimed = "+X";
  rig.modem.ClearCommandClaim();
  std::vector<std::string> units;
  rig.modem.OnComTransferData.Set(this, [&](void*, uint32_t, std::string_view d, bool, VZelTerminal_LineType) {
    units.emplace_back(d);
  });
  rig.channel.Receive(GetParam().received);
  rig.Run(20);
  EXPECT_EQ(s.log, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineUnits,
    ::testing::Values(UnitCase{std::string("\0\0OK\r\n", 6), {"+X = 0"}},
                      UnitCase{"\r\nOK\r\n", {"+X = 0"}},
                      UnitCase{"\r", {"+X < "}},
                      UnitCase{"+CSQ: 1\r\n", {"+X < +CSQ: 1"}},
                      UnitCase{"X\x80Y\r\n", {"+X < X\x80", "+X < Y"}},
                      UnitCase{std::string(401, 'A'), {}},
                      UnitCase{std::string(400, 'A'), {}}));

// What the peripherals are given of an answer that a line hands over in pieces: its lines, as
// whole; a blank line whose CR came alone is still a blank line.
class LinePieces : public ModemEngine, public ::testing::WithParamInterface<std::string> {
protected:
  std::vector<std::string> Given(const std::vector<std::string>& pieces)
  {
    auto& s = *rig.modem.script;
    s.log.clear();
    s.outstanding = {"+X"};
    s.claimed = "+X";
    rig.modem.ClearCommandClaim();
    for (const std::string& p : pieces) {
      rig.channel.Receive(p);
      rig.Run(20);
    }
    rig.Run(200); // a last line ended by a CR alone is taken once the modem is quiet
    std::vector<std::string> lines;
    for (const std::string& l : s.log)
      if (l != "+X < ") lines.push_back(l);
    return lines;
  }
};

TEST_P(LinePieces, AreTheLinesOfTheWholeWhereverTheyAreCut)
{
  const std::string& answer = GetParam();
  const std::vector<std::string> whole = Given({answer});
  ASSERT_FALSE(whole.empty());
  for (size_t at = 1; at < answer.size(); ++at)
    EXPECT_EQ(Given({answer.substr(0, at), answer.substr(at)}), whole) << "cut at " << at;
  std::vector<std::string> bytes;
  for (const char c : answer) bytes.emplace_back(1, c);
  EXPECT_EQ(Given(bytes), whole);
}

INSTANTIATE_TEST_SUITE_P(Answers, LinePieces,
                         ::testing::Values(std::string("\r\n+CCID: \"8942000000000000001\"\r\n\r\nOK\r\n"),
                                           std::string("\r\nOK\r\n"), std::string("\r\nERROR\r\n"),
                                           // lines ended by CR alone, by LF alone and by CR CR LF
                                           std::string("\r+CCID: \"8942000000000000001\"\r\rOK\r"),
                                           std::string("\rERROR\r"),
                                           std::string("\n+CCID: \"8942000000000000001\"\n\nOK\n"),
                                           std::string("\nERROR\n"),
                                           std::string("\r\r\n+CCID: \"8942000000000000001\"\r\r\n\r\r\nOK\r\r\n")));

// The same answer in every line end a modem may use, and as a numeric result, reaches the peripheral
// as the same lines and result.
TEST_F(ModemEngine, EveryLineEndAndANumericResultGiveTheSameLines)
{
  auto& s = *rig.modem.script;
  const char* const kAnswers[] = {"\r\n+CSQ: 20,0\r\n\r\nOK\r\n", "\r+CSQ: 20,0\r\rOK\r", "\n+CSQ: 20,0\n\nOK\n",
                                  "\r\r\n+CSQ: 20,0\r\r\n\r\r\nOK\r\r\n", "+CSQ: 20,0\r\n0\r"};
  for (const char* answer : kAnswers) {
    s.log.clear();
    s.outstanding = {"+X"};
    s.claimed = "+X";
    rig.modem.ClearCommandClaim();
    rig.channel.Receive(answer);
    rig.Run(300);
    std::erase(s.log, "+X < "); // the blank lines
    EXPECT_EQ(s.log, (std::vector<std::string>{"+X < +CSQ: 20,0", "+X = 0"})) << answer;
  }
}

// A modem that starts in numeric results (V0) is set to text results with the engine's next line.
TEST(ModemEngineNumeric, AModemInNumericResultsIsSetToText)
{
  ModemRig rig;
  rig.sim.profileVerbose = rig.sim.verbose = false;
  ASSERT_TRUE(rig.ReachCommandMode());
  rig.modem.script->queue.push_back({"+CSQ"});
  rig.sim.rules.push_back(Answer("+CSQ", {"+CSQ: 20,0"}));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.script->outstanding.empty() && rig.modem.script->queue.empty(); }, 20000));
  EXPECT_TRUE(rig.sim.verbose) << ::testing::PrintToString(rig.sent);
  EXPECT_FALSE(rig.modem.GivesNumericResults());
  EXPECT_EQ(rig.modem.script->log, (std::vector<std::string>{"+CSQ < +CSQ: 20,0", "+CSQ = 0"}));
  EXPECT_TRUE(rig.errors.empty());
}

// A command that gets no answer takes no answer of the next line: after its time-out the next
// line's commands get their own answers, whichever command of a line hung.
struct UnansweredCase {
  const char* silenced;
  std::vector<std::string> hung;  // the line the modem hangs at
  std::vector<std::string> next;  // the next line, answered
  std::vector<std::string> after; // what the peripheral is given after the time-out
};

class UnansweredCommand : public ModemEngine, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredCommand, LeavesTheNextLinesAnswersToItsOwnCommands)
{
  const UnansweredCase& c = GetParam();
  auto& s = *rig.modem.script;
  rig.sim.echo = false; // no echo names the commands out
  rig.sim.silentCommands = {c.silenced};
  rig.sim.rules.push_back(Answer("+CLCC", {}));
  rig.sim.rules.push_back(Answer("+COPS?", {"+COPS: 0,0,\"KX NET\""}));
  s.requeueOnStop = false;
  for (const std::string& cmd : c.hung) s.queue.push_back({cmd});
  ASSERT_TRUE(rig.RunUntil([&] { return !s.log.empty() && s.log.back().starts_with("stopped"); }, 30000));
  EXPECT_TRUE(rig.modem.Pending().empty());
  const size_t at = s.log.size();
  for (const std::string& cmd : c.next) s.queue.push_back({cmd});
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(std::vector<std::string>(s.log.begin() + long(at), s.log.end()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnansweredCommand,
    ::testing::Values(UnansweredCase{"H", {"H", "+CLCC"}, {"+COPS?", "+CLCC"},
                                     {"+COPS? < +COPS: 0,0,\"KX NET\"", "+COPS? = 0", "+CLCC = 0"}},
                      UnansweredCase{"+CCID", {"+CSQ", "+CCID", "+CREG?"}, {"+CREG?"}, {"+CREG? < +CREG: 0,1", "+CREG? = 0"}},
                      UnansweredCase{"+CSQ", {"+CSQ"}, {"+COPS?", "+CREG?"},
                                     {"+COPS? < +COPS: 0,0,\"KX NET\"", "+COPS? < +CREG: 0,1", "+COPS? = 0", "+CREG? = 0"}}),
    [](const auto& info) { return std::string(info.param.silenced[0] == '+' ? info.param.silenced + 1 : info.param.silenced); });

// A command that hangs inside a joined line is asked alone once, also when lines are joined again
// meanwhile; unanswered alone it is left out of every line until a restart, whatever its peripheral
// makes of it, and the commands around it get their own answers. One its peripheral cannot do
// without is named as such.
struct LeftCase {
  const char* name;
  VZelUnansweredVerdict verdict;
  const char* needed;
};

class SilentCommand : public ModemEngine, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(SilentCommand, IsAskedAloneOnceAndThenLeftOut)
{
  auto& s = *rig.modem.script;
  s.verdict = GetParam().verdict;
  rig.sim.silentCommands = {"+CCID"};
  rig.sim.rules.push_back(Answer("+COPS?", {"+COPS: 0,0,\"KX NET\""}));
  rig.sim.rules.push_back(Answer("+CLCC", {}));
  // Three answered alone join lines again before the hung command's turn comes.
  Queue({{"+CSQ"}, {"+CREG?"}, {"+COPS?"}, {"+CCID"}, {"+CLCC"}});
  const auto answered = [&](const std::string& entry) { return std::find(s.log.begin(), s.log.end(), entry) != s.log.end(); };
  ASSERT_TRUE(rig.RunUntil([&] { return answered("+CLCC = 0") && !s.unanswered.empty(); }, 30000))
      << ::testing::PrintToString(rig.Lines(first)) << ::testing::PrintToString(s.log);
  // Asked again later, by the peripheral or after more answers joined lines again: never sent.
  s.queue.push_back({"+CCID"});
  rig.Run(10000);
  std::vector<std::string> asked;
  for (const std::string& line : rig.Lines(first))
    if (line.find("+CCID") != std::string::npos) asked.push_back(line);
  ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(rig.Lines(first));
  EXPECT_NE(asked[0], "AT+CCID\r");
  EXPECT_EQ(asked[1], "AT+CCID\r");
  EXPECT_TRUE(answered("+CSQ = 0") && answered("+CREG? = 0") && answered("+COPS? = 0")) << ::testing::PrintToString(s.log);
  EXPECT_EQ(s.unanswered, std::vector<std::string>{"+CCID"});
  EXPECT_EQ(rig.modem.UnansweredCommand(), "+CCID");
  EXPECT_EQ(rig.modem.NeededUnanswered(), GetParam().needed);
  // A restart asks it again.
  rig.modem.Restart();
  EXPECT_TRUE(rig.modem.NeededUnanswered().empty());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, SilentCommand,
                         ::testing::Values(LeftCase{"GoOnWithout", VZelUnansweredVerdict::GoOnWithout, ""},
                                           LeftCase{"Needed", VZelUnansweredVerdict::Needed, "+CCID"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A restart forgets the commands out and the line being built: none takes an answer after it, and
// nothing collected before it goes out with a later line.
TEST_F(ModemEngine, ARestartForgetsEveryCommandOutAndTheLineBeingBuilt)
{
  rig.sim.lateCommands = {{"+CREG?", 400}};
  Queue({{"+CREG?"}});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.ClaimedCommand() == "+CREG?"; }, 5000));
  ASSERT_TRUE(rig.modem.AddCommand("+CSQ", false, false));
  rig.modem.Restart();
  EXPECT_EQ(rig.modem.ClaimedCommand(), "");
  EXPECT_EQ(rig.modem.Pending(), "");
  EXPECT_FALSE(rig.modem.Resyncing());
  const size_t from = rig.sent.size();
  rig.Run(5000);
  for (const std::string& line : rig.Lines(from)) EXPECT_EQ(line.find("+CSQ"), std::string::npos) << line;
}

TEST_F(ModemEngine, UnterminatedDataIsClaimedWholeOnlyBeyond400Bytes)
{
  std::vector<std::string> units;
  rig.modem.OnComTransferData.Set(this, [&](void*, uint32_t, std::string_view d, bool taken, VZelTerminal_LineType) {
    units.push_back(std::to_string(d.size()) + (taken ? " taken" : " left"));
  });
  rig.channel.Receive(std::string(400, 'A'));
  rig.channel.Receive("A");
  EXPECT_EQ(units, (std::vector<std::string>{"400 left", "1 taken"}));
}

TEST_F(ModemEngine, PresenceGoesUnknownFalseTrueWhenACommandFollowsAStop)
{
  rig.modem.ResetModes(rig.Now());
  ASSERT_EQ(rig.modem.Present().GetActual(), TristateUnkn);
  rig.presence.clear();
  // From the terminal, as the peripherals wait while the presence is not known.
  uint32_t t = rig.Now();
  rig.root.SendComData(t, "AT+CSQ\r");
  EXPECT_EQ(rig.presence, std::vector<Tristate>{TristateFalse});
  rig.Run(200);
  EXPECT_EQ(rig.presence, (std::vector<Tristate>{TristateFalse, TristateTrue}));
}

TEST_F(ModemEngine, FourSilentLinesLoseTheModemAndRestartAtTheNextPoll)
{
  // Echoes, answers nothing; the echo at 2400 Bd keeps the reply recogniser waiting past the
  // presence test's time, so the data mode stays known.
  rig.sim.answers = false;
  rig.SetBaud(2400);
  Queue({{"+CSQ"}});
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 20000));
  EXPECT_EQ(rig.errors, std::vector<int>{VZelDECTModemError_Nothing4Times});
  EXPECT_EQ(rig.Lines(first), std::vector<std::string>(4, "AT+CSQ\r"));
  // The poll that follows the fourth time-out restarts every peripheral.
  ASSERT_FALSE(rig.modes.empty());
  EXPECT_EQ(rig.modes.back(), VZelRecordIRO::kUndetermined);
  EXPECT_EQ(rig.modem.Present().GetActual(), TristateUnkn);
  EXPECT_EQ(rig.modem.PresencePerif().Countdown(), 4);
}

// A modem still sending is alive: an answer at 1200 Bd that lasts far longer than its command's wait
// (about 8 s against half a second) is taken whole, the command sent once, the modem never lost.
TEST_F(ModemEngine, ALongAnswerAtItsPaceOutlastsTheCommandsWait)
{
  std::vector<std::string> lines, log;
  for (int i = 1; i <= 20; ++i) {
    lines.push_back("+XLIST: " + std::to_string(i) + ",\"" + std::string(32, 'a' + char(i)) + "\"");
    log.push_back("+XLIST < " + lines.back());
  }
  log.push_back("+XLIST = 0");
  rig.sim.rules.push_back(kxtest::Answer("+XLIST", lines));
  rig.SetBaud(1200);
  const uint32_t start = rig.Now();
  Queue({{"+XLIST"}});
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_GT(rig.Now() - start, 5000u);
  std::vector<std::string> taken = rig.modem.script->log;
  std::erase(taken, "+XLIST < ");  // the line ends as pieces of their own
  EXPECT_EQ(taken, log);
  EXPECT_EQ(rig.Lines(first), std::vector<std::string>{"AT+XLIST\r"});
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_EQ(rig.modem.PresencePerif().Countdown(), 4);
}

TEST_F(ModemEngine, RestartQuestionIsAskedAfterThePollAndHoldsThePolls)
{
  kxtest::MessageBoxResponder boxes;
  rig.modem.Options().AutoRestartOnDisconnect = false;
  rig.sim.answers = false;
  rig.SetBaud(2400);
  Queue({{"+CSQ"}});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.QuestionOpen(); }, 20000));
  EXPECT_TRUE(boxes.shown.empty()); // not asked inside the poll
  const size_t before = rig.sent.size();
  rig.Run(3000);
  EXPECT_EQ(rig.sent.size(), before); // the polls stand still meanwhile
  boxes.Expect("odpojeno", platform::IDYES);
  QCoreApplication::processEvents();
  EXPECT_FALSE(rig.modem.QuestionOpen());
  EXPECT_EQ(rig.modem.DataMode().GetActual(), VZelRecordIRO::kUndetermined); // restarted
}

TEST_F(ModemEngine, FailingPeripheralIsReportedAndThePollGoesOn)
{
  kxtest::DebugNoteCounter notes;
  rig.modem.script->throwInPoll = true;
  rig.Run(50);
  EXPECT_FALSE(notes.notes.empty());
  rig.modem.script->throwInPoll = false;
  Queue({{"+CSQ"}});
  EXPECT_TRUE(RunUntilQuiet());
}

TEST_F(ModemEngine, ReadyHintFiresOnEveryCall)
{
  std::vector<std::string> hints;
  rig.modem.ChangedReadyToGoHint.Set(this, [&](void*, const std::string& h) { hints.push_back(h); });
  EXPECT_TRUE(rig.modem.IsReadyToGo());
  rig.modem.script->ready = false;
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_EQ(hints, (std::vector<std::string>{"", "script", "script"}));
}

TEST_F(ModemEngine, IdleFiresOnceWhenTheLastMarkerGoes)
{
  rig.Run(500);
  ASSERT_TRUE(rig.modem.Markers().empty());
  int idle = 0;
  rig.modem.OnIdle.Set(this, [&](void*, uint32_t) { ++idle; });
  rig.modem.RemoveMarker('R'); // never added
  rig.modem.script->Busy(true);
  rig.modem.AddMarker('E');
  rig.modem.script->Busy(false);
  EXPECT_EQ(idle, 0);
  rig.modem.RemoveMarker('E');
  EXPECT_EQ(idle, 1);
}

// Ends every command with each information line and sends a new line from the handler, past the
// engine's pacing: the engine must still come out of the line it is handling.
class GreedyPerif : public ScriptPerif {
public:
  using ScriptPerif::ScriptPerif;
  void LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled) override
  {
    if (!Line || *Line == "\r\n" || !armed) return;
    Final = true;
    uint32_t t = Now;
    Owner()->GetDistributor()->SendComData(t, "AT+CSQ;+CSQ\r");
  }
  bool armed = false;
};

class GreedyModem : public kxtest::TestModem {
public:
  GreedyModem() { greedy = static_cast<GreedyPerif*>(AddPerif(std::make_unique<GreedyPerif>(this))); }
  GreedyPerif* greedy;
};

TEST(ModemEngineLoops, RepeatedFinalResultIsBounded)
{
  kxtest::FakeClock clock;
  kxtest::DebugNoteCounter notes;
  FakeCommChannel channel;
  VZelTopDistributor root;
  root.SetComHandler(&channel);
  root.SetDoTimerAfterData(false);
  channel.Open();
  {
    GreedyModem modem;
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.DataMode().SetActual(0);
    modem.greedy->armed = true;
    modem.greedy->outstanding = {"+CSQ"}; // it takes every +CSQ
    channel.Receive("+CSQ: 1\r\n");
    EXPECT_NE(std::find_if(notes.notes.begin(), notes.notes.end(),
                           [](const std::string& n) { return n.find("kept ending") != std::string::npos; }),
              notes.notes.end());
    modem.SetDistributor(nullptr);
  }
  root.DeleteChannel(NilChannelKey);
  root.SetComHandler(nullptr);
}

TEST_F(ModemEngine, LastResultOkForReadsTheReplyRecogniser)
{
  Queue({{"+CSQ"}});
  ASSERT_TRUE(RunUntilQuiet());
  rig.Run(200); // the recogniser rests after AfterResponse
  EXPECT_TRUE(rig.modem.LastResultOkFor(100, rig.Now()));
  EXPECT_FALSE(rig.modem.LastResultOkFor(5000, rig.Now()));
  rig.sim.rules.insert(rig.sim.rules.begin(), Answer("+CGMI", {}, "ERROR"));
  Queue({{"+CGMI"}});
  ASSERT_TRUE(RunUntilQuiet());
  rig.Run(200);
  EXPECT_FALSE(rig.modem.LastResultOkFor(100, rig.Now()));
}

} // namespace
