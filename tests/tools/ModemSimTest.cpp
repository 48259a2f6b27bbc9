// The modem simulator checked against the AT conventions themselves, byte by byte.
#include "tools/devsim/SimDevice.h"
#include "tools/modemsim/ModemSim.h"
#include "tools/modemsim/SmsStore.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Echoes what it gets with a marker, so that pass-through is visible.
class EchoDevice : public devsim::SimDevice {
public:
  std::string feed(std::string_view bytes, uint32_t) override { return "<" + std::string(bytes) + ">"; }
  std::string tick(uint32_t) override { return {}; }
};

struct LineCase {
  std::string sent;
  std::string answer;
};

class ModemSimLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ModemSimLines, Answers)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.rules.push_back({"+CSQ", {"+CSQ: 20,0"}, "OK", {}});
  modem.rules.push_back({"+CREG?", {"+CREG: 0,1"}, "OK", {}});
  modem.rules.push_back({"+CPIN*", {}, "+CME ERROR: 10", {}});
  EXPECT_EQ(modem.feed(GetParam().sent, 0), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemSimLines,
    ::testing::Values(LineCase{"AT\r", "\r\nOK\r\n"}, LineCase{"ati\r", "\r\nKX GSM 1\r\n\r\nOK\r\n"},
                      LineCase{"AT+CSQ;+CREG?\r", "\r\n+CSQ: 20,0\r\n\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
                      // a basic command, a blank, an extended one
                      LineCase{"ATE0 +CSQ\r", "\r\n+CSQ: 20,0\r\n\r\nOK\r\n"},
                      LineCase{"ATV0\r", "0\r"}, LineCase{"ATV0+CSQ\r", "+CSQ: 20,0\r\n0\r"},
                      LineCase{"AT+CGMI\r", "\r\nERROR\r\n"}, LineCase{"AT+CSQ;+CPIN?\r", "\r\n+CSQ: 20,0\r\n\r\n+CME ERROR: 10\r\n"},
                      LineCase{"ATS7=60S7?\r", "\r\n060\r\n\r\nOK\r\n"}, LineCase{"ATS7=300\r", "\r\nERROR\r\n"},
                      LineCase{"ATE9\r", "\r\nERROR\r\n"}, LineCase{"ATO\r", "\r\nNO CARRIER\r\n"},
                      // garbage before "AT" is no part of the line; lines without "AT" are ignored
                      LineCase{std::string("+++\0\x1B" "AT\r", 8), "\r\nOK\r\n"}, LineCase{"hello\r", ""},
                      LineCase{"AT+CS\bSQ\r", "\r\n+CSQ: 20,0\r\n\r\nOK\r\n"}));

TEST(ModemSim, EchoesEveryCommandCharacter)
{
  modemsim::ModemSim modem;
  EXPECT_EQ(modem.feed("AT\r", 0), "AT\r\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATE0\r", 0), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(modem.feed("AT\r", 0), "\r\nOK\r\n");
}

TEST(ModemSim, RuleHandlerAnswersOrPassesOn)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  int asked = 0;
  modemsim::Rule r;
  r.command = "I";
  r.handler = [&](modemsim::ModemSim&, const std::string& cmd, std::vector<std::string>& lines, std::string&) {
    lines = {"asked " + cmd};
    return ++asked > 1;
  };
  modem.rules.push_back(r);
  EXPECT_EQ(modem.feed("ATI\r", 0), "\r\nKX GSM 1\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATI\r", 0), "\r\nasked I\r\n\r\nOK\r\n");
}

TEST(ModemSim, DialConnectsAndCarriesDataToTheDevice)
{
  modemsim::ModemSim modem;
  EchoDevice device;
  modem.attach(&device);
  modem.echo = false;
  modem.dialDelay = 3000;
  EXPECT_EQ(modem.feed("ATD123\r", 1000), "");
  EXPECT_EQ(modem.tick(3999), "");
  EXPECT_EQ(modem.tick(4000), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(modem.feed("AT\r", 4100), "<A><T><\r>");
}

struct EscapeCase {
  uint32_t quietBefore; // ms between the last data byte and the first "+"
  uint32_t between;     // ms between the pluses
  bool escapes;
};

class ModemSimEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ModemSimEscape, NeedsGuardTimesAroundThePluses)
{
  modemsim::ModemSim modem;
  EchoDevice device;
  modem.attach(&device);
  modem.startCall(0);
  uint32_t t = 10000;
  modem.feed("x", t);
  for (int i = 0; i < 3; ++i) {
    t += i == 0 ? GetParam().quietBefore : GetParam().between;
    modem.feed("+", t);
  }
  EXPECT_EQ(modem.tick(t + 999), "");
  const std::string after = modem.tick(t + 1000);
  EXPECT_EQ(after == "\r\nOK\r\n", GetParam().escapes);
  EXPECT_EQ(modem.mode() == modemsim::ModemSim::Mode::OnlineCommand, GetParam().escapes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModemSimEscape,
                         ::testing::Values(EscapeCase{1000, 10, true}, EscapeCase{999, 10, false},
                                           EscapeCase{1500, 1000, false}));

TEST(ModemSim, OnlineCommandModeReturnsWithOAndHangsUpWithH)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.startCall(0);
  modem.feed("+++", 5000);
  EXPECT_EQ(modem.tick(6000), "\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATO\r", 6100), "\r\nCONNECT 9600\r\n");
  EXPECT_EQ(modem.mode(), modemsim::ModemSim::Mode::Data);
  modem.feed("+++", 8000);
  modem.tick(9000);
  EXPECT_EQ(modem.feed("ATH\r", 9100), "\r\nOK\r\n");
  EXPECT_FALSE(modem.inCall());
}

// A modem that refuses every hang-up keeps its call, and a stranger's ringing in, until it takes one.
TEST(ModemSim, RefusedHangupsLeaveTheCallsUp)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.refuseHangup = true;
  modem.startCall(0);
  modem.feed("+++", 5000);
  EXPECT_EQ(modem.tick(6000), "\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATH\r", 6100), "\r\nERROR\r\n");
  EXPECT_EQ(modem.feed("AT+CHUP\r", 6200), "\r\nERROR\r\n");
  EXPECT_TRUE(modem.inCall());
  EXPECT_NE(modem.feed("AT+CLCC\r", 6300).find("+CLCC: 1,0,0,1,0"), std::string::npos);
  modem.refuseHangup = false;
  EXPECT_EQ(modem.feed("ATH\r", 6400), "\r\nOK\r\n");
  EXPECT_FALSE(modem.inCall());
  modem.refuseHangup = true;
  modem.ringIn();
  EXPECT_EQ(modem.tick(7000), "\r\nRING\r\n");
  EXPECT_EQ(modem.feed("AT+CHUP\r", 7100), "\r\nERROR\r\n");
  EXPECT_TRUE(modem.ringing());
}

// A modem that hangs at a hang-up echoes it and every later line, answers none, and keeps its call;
// lines before it are answered.
TEST(ModemSim, ASilentHangupLeavesTheCallUpAndTheModemHung)
{
  for (const char* hangup : {"ATH\r", "AT+CLCC;+CHUP\r"}) {
    modemsim::ModemSim modem;
    modem.silentHangup = true;
    modem.startCall(0);
    modem.feed("+++", 5000);
    EXPECT_EQ(modem.tick(6000), "\r\nOK\r\n");
    EXPECT_EQ(modem.feed("AT\r", 6050), "AT\r\r\nOK\r\n");
    EXPECT_EQ(modem.feed(hangup, 6100), hangup);
    EXPECT_EQ(modem.tick(20000), "");
    EXPECT_TRUE(modem.inCall());
    EXPECT_EQ(modem.feed("AT\r", 20100), "AT\r");
  }
}

// A command silenced hangs its line after the commands before it; later lines are answered, and a
// silenced hang-up keeps the call.
struct SilentCase {
  const char* silenced;
  const char* line;
  const char* answer; // the line's answer, without echo
};

class ModemSimSilentCommand : public ::testing::TestWithParam<SilentCase> {};

TEST_P(ModemSimSilentCommand, HangsItsLineOnlyAndLaterLinesAreAnswered)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.rules.push_back({"+CSQ", {"+CSQ: 20,0"}, "OK", {}});
  modem.silentCommands = {GetParam().silenced};
  modem.startCall(0);
  modem.feed("+++", 5000);
  EXPECT_EQ(modem.tick(6000), "\r\nOK\r\n");
  EXPECT_EQ(modem.feed(GetParam().line, 6100), GetParam().answer);
  EXPECT_EQ(modem.feed("AT+CSQ\r", 20000), "\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
  EXPECT_TRUE(modem.inCall());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemSimSilentCommand,
    ::testing::Values(SilentCase{"H", "ATH +CLCC\r", ""}, SilentCase{"H", "AT+CSQ;H0\r", "\r\n+CSQ: 20,0\r\n"},
                      SilentCase{"+CHUP", "AT+CSQ;+CHUP\r", "\r\n+CSQ: 20,0\r\n"},
                      SilentCase{"+CPIN", "AT+CPIN?\r", ""}, SilentCase{"+CPIN?", "AT+CPIN=1234\r", "\r\nERROR\r\n"},
                      SilentCase{"I", "ATI\r", ""}, SilentCase{"I", "ATE0\r", "\r\nOK\r\n"},
                      SilentCase{"D", "ATD123\r", ""}));

// A command answered late: the commands before it at once, the rest of the line's answer when its
// time has come; a line sent meanwhile is taken, and echoed, only after that, as a busy interpreter
// reads it.
TEST(ModemSim, LateCommandAnswersInItsOwnTimeAndHoldsWhatComesMeanwhile)
{
  modemsim::ModemSim modem;
  modem.rules.push_back({"+CSQ", {"+CSQ: 20,0"}, "OK", {}});
  modem.rules.push_back({"+COPS?", {"+COPS: 0,0,\"KX NET\""}, "OK", {}});
  modem.lateCommands = {{"+COPS?", 1200}};
  EXPECT_EQ(modem.feed("AT+CSQ;+COPS?\r", 1000), "AT+CSQ;+COPS?\r\r\n+CSQ: 20,0\r\n");
  EXPECT_TRUE(modem.answerPending());
  EXPECT_EQ(modem.feed("AT\r", 1500), "");
  EXPECT_EQ(modem.tick(2199), "");
  EXPECT_EQ(modem.tick(2200), "\r\n+COPS: 0,0,\"KX NET\"\r\n\r\nOK\r\nAT\r\r\nOK\r\n");
  EXPECT_FALSE(modem.answerPending());
  // Every time the command comes; a line without it is answered at once.
  EXPECT_EQ(modem.feed("AT+CSQ\r", 3000), "AT+CSQ\r\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.feed("AT+COPS?\r", 4000), "AT+COPS?\r");
  EXPECT_EQ(modem.tick(5200), "\r\n+COPS: 0,0,\"KX NET\"\r\n\r\nOK\r\n");
}

// The line ends a modem may use, and a stored profile of numeric results that ATV1 and a reset leave
// as the profile says.
TEST(ModemSim, EndsItsLinesAsSetAndStartsInItsStoredResultForm)
{
  using End = modemsim::ModemSim::LineEnd;
  const std::pair<End, const char*> kEnds[] = {{End::CrLf, "\r\n+CSQ: 20,0\r\n\r\nOK\r\n"},
                                               {End::Cr, "\r+CSQ: 20,0\r\rOK\r"},
                                               {End::CrCrLf, "\r\r\n+CSQ: 20,0\r\r\n\r\r\nOK\r\r\n"}};
  for (const auto& [end, answer] : kEnds) {
    modemsim::ModemSim modem;
    modem.echo = false;
    modem.lineEnd = end;
    modem.rules.push_back({"+CSQ", {"+CSQ: 20,0"}, "OK", {}});
    EXPECT_EQ(modem.feed("AT+CSQ\r", 0), answer);
  }
  modemsim::ModemSim modem;
  modem.profileVerbose = modem.verbose = false;
  EXPECT_EQ(modem.feed("AT\r", 0), "AT\r0\r");
  EXPECT_EQ(modem.feed("ATV1\r", 0), "ATV1\r\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATZ\r", 0), "ATZ\r0\r");
}

// A call ends when the host drops DTR, unless the modem ignores DTR; a modem without a call has
// nothing to end.
TEST(ModemSim, DtrDropEndsTheCallUnlessIgnored)
{
  for (const bool ignore : {false, true}) {
    modemsim::ModemSim modem;
    modem.echo = false;
    modem.ignoreDtr = ignore;
    int ended = 0, kept = 0;
    modem.onDtrHangup = [&] { ++ended; };
    modem.onDtrIgnored = [&] { ++kept; };
    modem.dtrDropped(0);
    EXPECT_EQ(ended + kept, 0);
    modem.startCall(0);
    modem.dtrDropped(100);
    EXPECT_EQ(modem.inCall(), ignore);
    EXPECT_EQ(ended, ignore ? 0 : 1);
    EXPECT_EQ(kept, ignore ? 1 : 0);
    if (!ignore) {
      EXPECT_EQ(modem.feed("AT\r", 200), "\r\nOK\r\n");
    }
  }
}

TEST(ModemSim, SilentAndHungModems)
{
  modemsim::ModemSim modem;
  modem.answers = false;
  EXPECT_EQ(modem.feed("AT\r", 0), "AT\r");
  modem.silent = true;
  EXPECT_EQ(modem.feed("AT\r", 0), "");
}

TEST(ModemSim, NoisyModemPutsItsNoiseBeforeEveryAnswerAndABareAtModemAnswersThatOnly)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.noise = "#~";
  EXPECT_EQ(modem.feed("AT\r", 0), "#~\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATI\r", 0), "#~\r\nKX GSM 1\r\n\r\nOK\r\n");
  modem.noise.clear();
  modem.bareAtOnly = true;
  EXPECT_EQ(modem.feed("AT\r", 0), "\r\nOK\r\n");
  EXPECT_EQ(modem.feed("ATI\r", 0), "");
  EXPECT_EQ(modem.feed("AT+CPIN?\r", 0), "");
}

// A stranger's call rings every 3 s, is listed as incoming, and stops when hung up; one more rings
// until the caller gives up, and a dial takes the line from a third.
TEST(ModemSim, IncomingCallRingsUntilHungUpOrGivenUp)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modem.after(1000, [](modemsim::ModemSim& m) { m.ringIn(); });
  EXPECT_EQ(modem.tick(0), "");
  EXPECT_EQ(modem.tick(1000), "\r\nRING\r\n");
  EXPECT_EQ(modem.tick(2000), "");
  EXPECT_EQ(modem.feed("AT+CLCC\r", 2100), "\r\n+CLCC: 1,1,4,1,0,\"+420777000111\",145\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.tick(4000), "\r\nRING\r\n");
  EXPECT_EQ(modem.feed("ATH\r", 4100), "\r\nOK\r\n");
  EXPECT_FALSE(modem.ringing());
  EXPECT_EQ(modem.tick(7000), "");
  EXPECT_EQ(modem.feed("AT+CLCC\r", 7100), "\r\nOK\r\n");

  modem.ringIn();
  int rings = 0;
  for (uint32_t t = 8000; t < 8000 + (modemsim::ModemSim::kRings + 2) * modemsim::ModemSim::kRingEvery; t += 100)
    rings += modem.tick(t) == "\r\nRING\r\n";
  EXPECT_EQ(rings, modemsim::ModemSim::kRings);
  EXPECT_FALSE(modem.ringing());

  modem.ringIn();
  EXPECT_EQ(modem.tick(60000), "\r\nRING\r\n");
  modem.dialDelay = 100;
  EXPECT_EQ(modem.feed("ATD123\r", 60100), "");
  EXPECT_FALSE(modem.ringing());
  EXPECT_EQ(modem.tick(60200), "\r\nCONNECT 9600\r\n");

  // Rung in by a command line the modem answered.
  modemsim::ModemSim after;
  after.echo = false;
  after.ringAfter = "&v";
  EXPECT_EQ(after.feed("AT\r", 0), "\r\nOK\r\n");
  EXPECT_EQ(after.tick(10), "");
  after.feed("AT&V\r", 20);
  EXPECT_EQ(after.tick(30), "\r\nRING\r\n");
}

// A call dropped at a byte: the same whatever the host's writes are, nothing after that byte reaches
// the device, and NO CARRIER comes after the disconnect delay (S10), not with the byte.
TEST(ModemSim, DropAtAByteIsReportedAfterTheDisconnectDelay)
{
  for (const bool oneWrite : {true, false}) {
    modemsim::ModemSim modem;
    EchoDevice device;
    modem.attach(&device);
    modem.startCall(1000);
    modem.dropAfterBytes = 2;
    std::string out = modem.feed(oneWrite ? "abcd" : "a", 1000);
    if (!oneWrite) out += modem.feed("bcd", 1000);
    EXPECT_EQ(out, "<a><b>") << oneWrite;
    EXPECT_EQ(modem.tick(2399), "");
    EXPECT_TRUE(modem.inCall());
    EXPECT_EQ(modem.tick(2400), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(modem.inCall());
  }
}

// A device that answers every tick, so that its falling silent shows.
class TickingDevice : public EchoDevice {
public:
  std::string tick(uint32_t) override { return "~"; }
};

// A device stalled at a byte: the same whatever the host's writes are, nothing after that byte
// reaches it and it says nothing more, while the call stays up and the modem still takes its escape.
TEST(ModemSim, StallAtAByteSilencesTheDeviceAndKeepsTheCall)
{
  for (const bool oneWrite : {true, false}) {
    modemsim::ModemSim modem;
    TickingDevice device;
    modem.attach(&device);
    modem.startCall(1000);
    modem.stallAfterBytes = 2;
    EXPECT_EQ(modem.tick(1000), "~");
    std::string out = modem.feed(oneWrite ? "abcd" : "a", 1000);
    if (!oneWrite) out += modem.feed("bcd", 1000);
    EXPECT_EQ(out, "<a><b>") << oneWrite;
    EXPECT_EQ(modem.tick(1010), "");
    EXPECT_EQ(modem.tick(120000), "");
    EXPECT_TRUE(modem.inCall());
    // The escape after its guard times: command mode, the call still up.
    EXPECT_EQ(modem.feed("+++", 125000), "");
    EXPECT_EQ(modem.tick(130000), "\r\nOK\r\n");
    EXPECT_TRUE(modem.inCall());
  }
}

TEST(ModemSim, EndlessLineIsDroppedNotGrown)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  EXPECT_EQ(modem.feed("AT" + std::string(5000, 'x') + "\r", 0), "\r\nERROR\r\n");
  EXPECT_EQ(modem.feed("AT\r", 0), "\r\nOK\r\n");
}

} // namespace

namespace {

// "+GCAP" tells the detection what an unlisted maker's module is; "+CNMI" mode 0 keeps "+CMTI" in the
// modem until a mode that delivers is set.
TEST(ModemSim, CapabilitiesAndBufferedIndications)
{
  modemsim::ModemSim modem;
  modem.echo = false;
  modemsim::SmsStore sms;
  sms.install(modem);
  EXPECT_EQ(modem.feed("AT+GCAP\r", 0), "\r\n+GCAP: +CGSM,+FCLASS\r\n\r\nOK\r\n");
  EXPECT_EQ(modem.feed("AT+CNMI=0,1\r", 0), "\r\nOK\r\n");
  sms.deliver(modem, "0791246030250000040C9124701300001000006221416100000009CDF27C1E3E974131");
  EXPECT_EQ(modem.tick(10), "");
  EXPECT_EQ(modem.feed("AT+CNMI=2,1\r", 20), "\r\nOK\r\n");
  EXPECT_EQ(modem.tick(30), "\r\n+CMTI: \"SM\",1\r\n");
}

} // namespace
