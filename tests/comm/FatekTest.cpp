/*
 * Tests a FATEK client by playing the PLC on a fake line. The first tests check frames, register
 * names and settings on a bare client. The others ask for values, tick the root so that the client
 * sends a request, compare the sent bytes, then feed a reply and check the reported values, errors
 * and state. Time moves only through the fake clock, which makes the reply time-outs exact.
 */
#include "support/FakeCommChannel.h"
#include "comm/VZelFatek.h"
#include "comm/VZelTopDistributor.h"
#include "support/DebugNoteCounter.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// Kept apart from the text that follows them, because a hex escape takes in all hex digits after
// it: "\x0201" would be one escape, not STX and "01".
const std::string STX(1, '\x02'), ETX(1, '\x03');

std::string PlcFrame(const std::string& body)
{
  // The check code covers everything from STX to the end of the body, including the station
  // address 01, but not ETX.
  const std::string head = STX + "01" + body;
  return head + VZelFatek::CheckCode(head) + ETX;
}

// A FATEK client under a root bound to a fake line; the test plays the PLC.
class Fatek : public ::testing::Test {
protected:
  void SetUp() override
  {
    root.SetComHandler(&line);
    root.SetDoTimerAfterData(false);
    line.Open();
    plc.SetDistributor(&root);
    plc.OnChangeValue().Set(this, [this](VZelFatek*, const std::string& reg, int32_t v) {
      changes.push_back(reg + "=" + std::to_string(v));
    });
    plc.OnChangeState().Set(this, [this](QObject*, TCommState s) { states.push_back(s); });
    plc.OnError().Set(this, [this](void*, const std::string& e) { errors.push_back(e); });
  }
  void TearDown() override { root.DeleteChannel(NilChannelKey); }

  void Want(const char* name) { ASSERT_GE(plc.FindValue(name, true), 0); }
  // What the client sent since the last call.
  std::string TakeSent()
  {
    std::string s = line.SentBytes();
    line.ClearSent();
    return s;
  }
  void TickAfter(uint32_t ms)
  {
    clock.Advance(ms);
    root.TimerTick();
  }

  kxtest::FakeClock clock;
  kxtest::DebugNoteCounter notes;
  FakeCommChannel line;
  VZelTopDistributor root;
  VZelFatek plc;
  std::vector<std::string> changes, errors;
  std::vector<TCommState> states;
};

TEST(FatekFrames, CheckCodeIsTheLowByteOfTheSum)
{
  // The character codes sum to 0x23E; only the low byte is kept, written as the two hex digits 3E.
  EXPECT_EQ(VZelFatek::CheckCode(STX + "01" + "4801M0100"), "3E");
  VZelFatek plc;
  EXPECT_EQ(plc.BuildFrame("4801M0100"), STX + "014801M01003E" + ETX);
}

struct NameCase {
  const char* text;
  const char* name;
  int kind;
};

class FatekNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FatekNames, ReadCanonicalNames)
{
  const NameCase& c = GetParam();
  size_t pos = 0;
  int kind = -1;
  EXPECT_EQ(VZelFatek::ParseRegisterName(c.text, pos, kind), c.name);
  // A rejected text gives an empty name, and then the kind is not checked.
  if (*c.name) {
    EXPECT_EQ(kind, c.kind);
  }
}

// Names come back in upper case with the number padded: "m1" gives "M0001". "R00007Z" is accepted
// because the name is already at full width before the Z, while the short "R7x" is rejected.
INSTANTIATE_TEST_SUITE_P(Cases, FatekNames,
                         ::testing::Values(NameCase{"m1", "M0001", 0}, NameCase{"D12", "D00012", 1},
                                           NameCase{"dr3", "DR00003", 2}, NameCase{"WX0012", "WX0012", 1},
                                           NameCase{"R00007Z", "R00007", 1}, NameCase{"R7x", "", 0},
                                           NameCase{"Q1", "", 0}, NameCase{"DW1", "", 0}));

TEST(FatekNamesMore, IncrementCarriesAndRegistersAreTold)
{
  EXPECT_EQ(VZelFatek::IncrementName("D00019"), "D00020");
  // The number has no room for a fifth digit, so the result is an empty name instead of a wrapped
  // one.
  EXPECT_EQ(VZelFatek::IncrementName("M9999"), "");
  EXPECT_TRUE(VZelFatek::IsRegisterName("DD00001"));
  EXPECT_FALSE(VZelFatek::IsRegisterName("WM0000"));
  std::string neg = "FFFE";
  size_t pos = 0;
  // Kind 1 is read as a signed 16-bit value: FFFE is 65534, less 65536 gives -2.
  EXPECT_EQ(VZelFatek::ParseValue(neg, pos, 1), -2);
}

TEST(FatekSettings, AddressAndTimeoutKeepSaneValues)
{
  VZelFatek plc;
  // One text is too short and the other is not hexadecimal, so both leave the address as it was. A
  // longer text is cut to two characters, as "0A7" shows.
  for (const char* bad : {"1", "G1"}) {
    plc.SetAddress(bad);
    EXPECT_EQ(plc.Address(), "01");
  }
  plc.SetAddress("0A7");
  EXPECT_EQ(plc.Address(), "0A");
  plc.SetResponseTimeout(50);
  EXPECT_EQ(plc.ResponseTimeout(), 100u);
}

TEST_F(Fatek, ContinuousReadOfFourRegistersAgainstThePlc)
{
  for (const char* n : {"D00013", "D00011", "D00010", "D00012"}) Want(n);
  plc.SetActivityMode(vzf_amActive);
  root.TimerTick();
  // Asked for out of order, the four registers are sorted into one run: command 46, count 04 and
  // the first name.
  EXPECT_EQ(TakeSent(), PlcFrame("4604D00010"));
  EXPECT_EQ(plc.State(), 1);

  // After "460" come four hex digits per register, in the order of the request: 000A is 10, FFFF
  // is -1, 0001 is 1 and 1234 is 4660.
  line.Receive(PlcFrame("460000AFFFF00011234"));
  EXPECT_EQ(changes, (std::vector<std::string>{"D00010=10", "D00011=-1", "D00012=1", "D00013=4660"}));
  EXPECT_EQ(states, std::vector<TCommState>{CommStateConnected});
  EXPECT_EQ(plc.State(), 0);
  EXPECT_TRUE(errors.empty());

  int extraQueries = 0;
  plc.OnAdditionalQuery().Set(this, [&](VZelFatek*, uint32_t&) { ++extraQueries; });
  TickAfter(10);
  EXPECT_EQ(extraQueries, 1); // everything is valid now
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Fatek, ScatteredRegistersGoInOneMixedRead)
{
  Want("D00020");
  Want("D00010");
  plc.SetActivityMode(vzf_amActive);
  root.TimerTick();
  EXPECT_EQ(TakeSent(), PlcFrame("4802D00010D00020"));
  line.Receive(PlcFrame("4800001FFFF"));
  EXPECT_EQ(changes, (std::vector<std::string>{"D00010=1", "D00020=-1"}));
}

TEST_F(Fatek, WritesGoFirstAndAreConfirmedByTheEcho)
{
  const int i = plc.FindValue("M0005", true);
  plc.Value(i).Wanted = 1;
  plc.Value(i).WritePending = true;
  // Marked valid so that the value needs no read and the tick has only the write to send.
  plc.Value(i).Valid = true;
  plc.SetActivityMode(vzf_amActive);
  root.TimerTick();
  EXPECT_EQ(TakeSent(), PlcFrame("4901M00051"));
  // The reply carries no value, so the 1 reported below comes from the request that it confirms.
  line.Receive(PlcFrame("490"));
  EXPECT_FALSE(plc.Value(i).WritePending);
  EXPECT_EQ(changes, std::vector<std::string>{"M0005=1"});
}

TEST_F(Fatek, MixedRequestsStayWithinThePlcsPointLimits)
{
  struct Case {
    bool write;
    const char* head;
  };
  // The count field is hexadecimal: 40 is 64 and 20 is 32, so the 70 values do not fit into one
  // request in either case.
  for (const Case c : {Case{false, "4840"}, Case{true, "4920"}}) { // 64 reads, 32 writes of 70 bits
    VZelFatek fresh;
    fresh.SetActivityMode(vzf_amActive);
    fresh.SetDistributor(&root);
    for (int n = 0; n < 70; ++n) {
      VZelFatek_Value& v = fresh.Value(fresh.FindValue("M" + std::to_string(1000 + n), true));
      v.Valid = c.write;
      v.WritePending = c.write;
    }
    TakeSent();
    clock.Advance(1);
    root.TimerTick();
    // Skips STX and the two address characters, leaving the command and the count.
    EXPECT_EQ(TakeSent().substr(3, 4), c.head);
  }
}

TEST_F(Fatek, SilentPlcIsProbedUntilItAnswersTwiceAlike)
{
  Want("D00010");
  Want("D00011");
  plc.SetActivityMode(vzf_amActive);
  root.TimerTick();
  line.Receive(PlcFrame("46000010002"));
  for (int i = 0; i < plc.ValueCount(); ++i) plc.Value(i).ReadRequested = true;
  TickAfter(1);
  // The sent bytes were not taken after the first tick, so the first request is still in front of
  // the repeated one.
  EXPECT_EQ(TakeSent(), PlcFrame("4602D00010") + PlcFrame("4602D00010"));
  TickAfter(300 + 8); // reply time-out plus the extra wait of two values: not yet
  EXPECT_TRUE(TakeSent().empty());
  TickAfter(1);
  EXPECT_EQ(TakeSent(), PlcFrame("4801M0100"));
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateFailed}));
  TickAfter(301);
  EXPECT_EQ(TakeSent(), PlcFrame("4801M0100"));
  line.Receive(PlcFrame("4801"));
  EXPECT_EQ(plc.State(), 3);
  TickAfter(301);
  EXPECT_EQ(TakeSent(), PlcFrame("4802M0100M0100"));
  // The probe asks for M0100 twice in one request, and the two 1 digits are the matching answers
  // that move the state on.
  line.Receive(PlcFrame("48011"));
  EXPECT_EQ(plc.State(), 5);
  TickAfter(301);
  EXPECT_EQ(plc.State(), 0);
  TickAfter(1);
  EXPECT_EQ(TakeSent(), PlcFrame("4602D00010")); // back to normal requests
}

TEST_F(Fatek, BadUnitsAreReportedAndLeaveTheStateAlone)
{
  Want("D00010");
  Want("D00011");
  plc.SetActivityMode(vzf_amActive);
  root.TimerTick();
  TakeSent();
  std::string bad = PlcFrame("460000A0001");
  bad[bad.size() - 2] ^= 1; // wrong check code
  // The stray "xx" and the damaged frame are reported as two separate units, and the client goes
  // on waiting for its reply.
  line.Receive("xx" + bad);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Chybne CRC nebo vracena chyba: xx");
  EXPECT_EQ(errors[1], "Chybne CRC nebo vracena chyba: " + bad);
  EXPECT_EQ(plc.State(), 1);
  EXPECT_TRUE(changes.empty());

  // The check code is right this time; the frame is refused because its first five characters, up
  // to the command, differ from those of the request.
  line.Receive(PlcFrame("480")); // a reply to another command
  EXPECT_EQ(errors.back(), "Zacatek odpovedi (02 30 31 34 38 ) nesouhlasi se zacatkem dotazu (02 30 31 34 36 )");
}

TEST_F(Fatek, ListeningReportsTheTrafficOfAnotherMaster)
{
  Want("D00010");
  plc.SetActivityMode(vzf_amListening);
  // A reply holds no register names, so the client needs this request to learn the start D00010
  // and the count 2. That is why D00011 is reported too, although it was not asked for.
  line.Receive(PlcFrame("4602D00010"));        // the other master's request
  line.Receive(PlcFrame("46000050006"));       // the PLC's reply
  line.Receive(PlcFrame("4602D00010"));
  line.Receive(PlcFrame("46000050006"));       // unchanged values are reported too
  EXPECT_EQ(changes, (std::vector<std::string>{"D00010=5", "D00011=6", "D00010=5", "D00011=6"}));
}

} // namespace
