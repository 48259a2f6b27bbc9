// The OBEX exchange: packets, header walk, and the fetch of an object split over two responses.
#include "ModemRig.h"
#include "foundation/HexText.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_OBEX.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/ObexPhone.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Hex(std::string_view bytes)
{
  // The loop variable is unsigned, so a byte such as 0x80 indexes d[8] and then d[0] and gives
  // "80"; a signed char would shift to a negative index.
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) s += std::string{d[c >> 4], d[c & 15]};
  return s;
}

// The record and the event are declared before the rig, so they are destroyed after the modem
// whose peripheral was given references to both.
class ObexPerif : public ::testing::Test {
protected:
  void SetUp() override
  {
    changed.Set(this, [this](void*, const std::string& v) { arrived.push_back(v); });
    // The modem takes ownership through the unique_ptr; perif is a plain pointer for the tests to
    // look through and must not be deleted.
    perif = static_cast<VZelModemPerif_OBEX*>(
        rig.modem.AddPerif(std::make_unique<VZelModemPerif_OBEX>(&rig.modem, &changed, record)));
    // A fatal failure here makes googletest skip the test body, so no test runs on a line that did
    // not reach command mode.
    ASSERT_TRUE(rig.ReachCommandMode());
  }
  // The phone answers "AT*EOBEX" with CONNECT; an object is wanted, so the peripheral switches.
  bool SwitchToObex()
  {
    // The rule must be in place before the object is added, because the wish for an object is what
    // makes the peripheral send its command. The wait ends before any OBEX request has gone out.
    modemsim::Rule r;
    r.command = "*EOBEX";
    r.final = "CONNECT";
    rig.sim.rules.push_back(r);
    record.FindOrAdd("ab");
    return rig.RunUntil([&] { return perif->State() == VZelModemPerif_OBEX::Step::ConnectToSend; }, 20000);
  }
  // One pass of the OBEX node's poll.
  void Poll(uint32_t later = 0)
  {
    // The raw pass is opened before each poll. The argument shifts only the time handed to the
    // poll, so a test can pass a time limit without running the simulator that long.
    rig.modem.BeginRawPass();
    perif->ObexPoll(rig.Now() + later);
  }
  VZelModemPerifRecord_OBEX record{&rig.modem};
  TNotifyStringEvent changed;
  std::vector<std::string> arrived;
  kxtest::ModemRig rig;
  VZelModemPerif_OBEX* perif = nullptr;
};

TEST(Obex, NameHeaderAndRequests)
{
  // Header id 01, then the length 0009, then "ab" in big-endian UTF-16 with a two-byte terminator:
  // 3 + 4 + 2 = 9 bytes, the length counting its own header.
  EXPECT_EQ("010009006100620000", Hex(obex::NameHeader("ab")));
  // Opcode 80, packet length 7, protocol version 1.0, no flags, and 0x0080 = 128 bytes as the
  // largest packet to be accepted.
  EXPECT_EQ("8000071000" "0080", Hex(obex::ConnectRequest()));
  EXPECT_EQ("810003", Hex(obex::DisconnectRequest()));
}

TEST(Obex, HeaderWalkStopsAtBadLengths)
{
  int seen = 0;
  auto count = [&](uint8_t, std::string_view) { ++seen; };
  // The walk starts at offset 3, behind the response code and packet length. Header 49 has length
  // 6, its three leading bytes plus "ABC", which ends exactly at the packet's end.
  EXPECT_TRUE(obex::WalkHeaders(HexToBytes("A00009490006414243"), 3, count));
  EXPECT_EQ(1, seen);
  // A length of 2 is less than the three bytes that the id and the length field take themselves.
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00006480002"), 3, count));
  // The header claims 0x40 = 64 bytes where 6 are left.
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00009490040414243"), 3, count));
  // An id with both top bits set carries a fixed four-byte value and no length; just one byte
  // follows it here.
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00005C000"), 3, count));
}

TEST_F(ObexPerif, FetchesABodySplitOverTwoResponses)
{
  ASSERT_TRUE(SwitchToObex());
  EXPECT_EQ(1, perif->Support());
  Poll();
  EXPECT_EQ(VZelModemPerif_OBEX::Step::ConnectResponse, perif->State());
  // The last two bytes, 0400, are the phone's packet limit: 1024.
  perif->ObexReceived(rig.Now(), HexToBytes("A0000710000400"));
  EXPECT_EQ(1024, record.MaxPacketLength);
  Poll();
  EXPECT_EQ(VZelModemPerif_OBEX::Step::GetResponse, perif->State());
  // Code 90 means more is to come, so the body header 48 with "AB" leaves the object unfinished
  // and the next poll has to ask again.
  perif->ObexReceived(rig.Now(), HexToBytes("90000848000541" "42"));
  EXPECT_EQ(VZelModemPerif_OBEX::Step::GetToContinue, perif->State());
  Poll();
  // Code A0 with the end-of-body header 49 brings "C". The content is joined to "ABC", and the
  // name is announced once for both responses.
  perif->ObexReceived(rig.Now(), HexToBytes("A0000749000443"));
  EXPECT_EQ("ABC", record.Objects[0]->Content);
  EXPECT_EQ(std::vector<std::string>{"ab"}, arrived);
  // No object is left to fetch, so this poll sends the DISCONNECT; its success then brings the
  // peripheral back to Idle.
  Poll();
  EXPECT_EQ(VZelModemPerif_OBEX::Step::DisconnectResponse, perif->State());
  perif->ObexReceived(rig.Now(), HexToBytes("A00003"));
  EXPECT_EQ(VZelModemPerif_OBEX::Step::Idle, perif->State());
}

TEST_F(ObexPerif, RefusedSwitchIsNotRepeated)
{
  modemsim::Rule r;
  r.command = "*EOBEX";
  r.final = "ERROR";
  rig.sim.rules.push_back(r);
  record.FindOrAdd("ab");
  // Support becomes 2 once the phone has refused the command. The object stays wanted, so it is
  // this value that has to hold back another attempt.
  ASSERT_TRUE(rig.RunUntil([&] { return perif->Support() == 2; }, 20000));
  const int32_t mode = rig.Mode();
  // The count covers whatever the modem sends, so the 20 seconds that follow must be silent
  // altogether.
  const size_t n = rig.sent.size();
  rig.Run(20000);
  EXPECT_EQ(n, rig.sent.size());
  EXPECT_EQ(mode, rig.Mode());
  EXPECT_EQ(VZelModemPerif_OBEX::Step::Idle, perif->State());
}

// A failure code, or a header that runs past its packet, in the response to the CONNECT or to a
// GET disconnects; a DISCONNECT left unanswered gives up.
class ObexBadResponse : public ObexPerif, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(ObexBadResponse, DisconnectsAndGivesUp)
{
  ASSERT_TRUE(SwitchToObex());
  // Each poll sends the request that the next response answers. A row with one response therefore
  // fails at the CONNECT, a row with two at the GET.
  for (const char* response : GetParam()) {
    Poll();
    perif->ObexReceived(rig.Now(), HexToBytes(response));
  }
  Poll();
  EXPECT_EQ(VZelModemPerif_OBEX::Step::DisconnectResponse, perif->State());
  // This matters most for the row whose header claims 9 bytes in a 7-byte packet: nothing of it
  // may be kept or announced.
  EXPECT_TRUE(record.Objects[0]->Content.empty());
  EXPECT_TRUE(arrived.empty());
  // The wait for the DISCONNECT's answer is bounded by the AfterPlus3 timeout; one past it, the
  // peripheral goes to Idle without an answer.
  Poll(rig.modem.Timeouts().AfterPlus3 + 1);
  EXPECT_EQ(VZelModemPerif_OBEX::Step::Idle, perif->State());
}

// The CONNECT's response, then the GET's.
INSTANTIATE_TEST_SUITE_P(Table, ObexBadResponse,
                         ::testing::Values(std::vector<const char*>{"C30003"},
                                           std::vector<const char*>{"A0000710000400", "C40003"},
                                           std::vector<const char*>{"A0000710000400", "A0000749000943"}));

TEST_F(ObexPerif, UnansweredRequestDisconnects)
{
  ASSERT_TRUE(SwitchToObex());
  Poll();
  // One short of the limit the peripheral still waits. A poll past it and one more after that
  // bring it to waiting for the DISCONNECT's answer.
  Poll(VZelModemPerif_OBEX::kResponseWait - 1);
  EXPECT_EQ(VZelModemPerif_OBEX::Step::ConnectResponse, perif->State());
  Poll(VZelModemPerif_OBEX::kResponseWait + 1);
  Poll(VZelModemPerif_OBEX::kResponseWait + 2);
  EXPECT_EQ(VZelModemPerif_OBEX::Step::DisconnectResponse, perif->State());
}


// The stream watcher alone, on the data-mode record of an engine.
class ObexWatcher : public ::testing::Test {
protected:
  void SetUp() override { w.Owner = &modem; }
  // Bytes go in one at a time, as on the line, so a test can stop in the middle of a packet. The
  // cast keeps 0x80 and above from turning negative.
  void Send(std::string_view bytes)
  {
    for (char c : bytes) w.SentChar(modem.DataMode(), uint8_t(c), now);
  }
  void Receive(std::string_view bytes)
  {
    for (char c : bytes) w.ReceivedChar(modem.DataMode(), uint8_t(c), now);
  }
  int32_t Mode() { return modem.DataMode().GetActual(); }
  kxtest::TestModem modem;
  VZelModemModeSwitcher_ATEOBEX w;
  uint32_t now = 0;
};

TEST_F(ObexWatcher, ConnectEntersObexModeAndTheDisconnectSuccessLeavesIt)
{
  modem.DataMode().SetActual(0);
  // Lower case, a blank and an earlier command on the same line must not hide the command; the
  // watcher is armed once the line is complete.
  Send("at+cgmi; *eobex\r");
  EXPECT_EQ(VZelModemModeSwitcher_ATEOBEX::psArmed, w.ExprPointer());
  // The phone's echo of the command comes first and must not disarm the watcher before CONNECT
  // arrives.
  Receive("AT+CGMI; *EOBEX\r\r\nCONNECT\r\n");
  EXPECT_EQ(3, Mode());
  Send(obex::ConnectRequest());
  // Code A0 also answers the CONNECT and the GET, so success alone is no reason to leave; it has
  // to belong to a DISCONNECT.
  Receive(HexToBytes("A0000710000400"));
  Send(obex::GetRequest(obex::NameHeader("ab")));
  Receive(HexToBytes("A0000749000443"));
  EXPECT_EQ(3, Mode());
  Send(obex::DisconnectRequest());
  Receive(HexToBytes("C3000400")); // refused: counted off, still OBEX
  EXPECT_EQ(3, Mode());
  Send(obex::DisconnectRequest());
  // The packet gives its length as 5 and four bytes have come. The mode may change only with the
  // fifth, or the rest of the packet would be taken for command-mode text.
  Receive(HexToBytes("A0000500"));
  EXPECT_EQ(3, Mode());
  Receive(HexToBytes("00"));
  EXPECT_EQ(0, Mode());
  EXPECT_EQ(VZelModemModeSwitcher_ATEOBEX::psIdle, w.ExprPointer());
}

struct WatcherCase {
  const char* sent;
  const char* answer;
  int32_t mode; // after the answer
};

class ObexWatcherTable : public ObexWatcher, public ::testing::WithParamInterface<WatcherCase> {};

TEST_P(ObexWatcherTable, OnlyConnectAfterTheCommandSwitches)
{
  modem.DataMode().SetActual(0);
  Send(GetParam().sent);
  Receive(GetParam().answer);
  EXPECT_EQ(GetParam().mode, Mode());
  // Once a final answer disarmed it, a later CONNECT is not the phone's.
  if (Mode() == 0 && std::string_view(GetParam().answer).find("CONNECT") == std::string_view::npos) {
    // Rows whose own answer holds "CONNECT", such as "CONNECT 9600", are left out by the condition
    // above.
    Receive("\r\nCONNECT\r\n");
    EXPECT_EQ(0, Mode());
  }
}

// The answer has to be exactly CONNECT: with a speed behind it the mode stays 0. The command
// counts with a parameter, after empty commands, or directly behind other text, but "*EOBEY"
// differs in one letter and does not arm.
INSTANTIATE_TEST_SUITE_P(Table, ObexWatcherTable,
                         ::testing::Values(WatcherCase{"AT*EOBEX\r", "\r\nERROR\r\n", 0},
                                           WatcherCase{"AT*EOBEX\r", "\r\nOK\r\n", 0},
                                           WatcherCase{"AT*EOBEX\r", "\r\nNO CARRIER\r\n", 0},
                                           WatcherCase{"AT*EOBEX\r", "\r\nCONNECT 9600\r\n", 0},
                                           WatcherCase{"AT*EOBEX=1\r", "\r\nCONNECT\r\n", 3},
                                           WatcherCase{"AT;;*EOBEX\r", "\r\nCONNECT\r\n", 3},
                                           WatcherCase{"AT*EOBEY\r", "\r\nCONNECT\r\n", 0},
                                           WatcherCase{"AT+CSQ*EOBEX\r", "\r\nCONNECT\r\n", 3},
                                           WatcherCase{"ATD*EOBEX\r", "\r\nCONNECT\r\n", 3}));

// The whole component against a simulated phone that serves an object over OBEX.
struct ObexRig : kxtest::BasicModemRig<VZelModem> {
  ObexRig()
  {
    // An unlocked card lets the modem get ready without a PIN being entered.
    card->locked = false;
    card->maker = "ERICSSON";
    modemsim::InstallGsmSimCard(sim, card);
    modemsim::InstallGsmNetwork(sim, net, card);
    phone.install(sim);
  }
  std::shared_ptr<modemsim::GsmSimCard> card = std::make_shared<modemsim::GsmSimCard>();
  std::shared_ptr<modemsim::GsmNetwork> net = std::make_shared<modemsim::GsmNetwork>();
  modemsim::ObexPhone phone;
};

TEST(ObexPhone, ObjectIsFetchedAndTheLineReturnsToCommands)
{
  auto rig = std::make_unique<ObexRig>();
  const std::string content = "BEGIN:VCARD\r\nN:Novak;Jan\r\nEND:VCARD\r\n";
  rig->phone.objects["telecom/pb.vcf"] = content;
  std::vector<std::string> arrived;
  rig->modem.ChangedOBEX.Set(rig.get(), [&](void*, const std::string& name) { arrived.push_back(name); });
  ASSERT_TRUE(rig->ReachCommandMode());
  ASSERT_TRUE(rig->RunUntil([&] { return rig->modem.IsReadyToGo(); }, 60000));
  rig->modem.OBEX().FindOrAdd("telecom/pb.vcf");
  auto* perif = rig->modem.SlotAs<VZelModemPerif_OBEX>(VZelModem::SlotOBEX);
  // The content is complete before the DISCONNECT has been answered, so the wait also asks for
  // Idle; otherwise the checks on the mode and the opcodes could come too early.
  ASSERT_TRUE(rig->RunUntil([&] { return !rig->modem.OBEX().Objects[0]->Content.empty() && perif->State() == VZelModemPerif_OBEX::Step::Idle; }, 60000));
  EXPECT_EQ(content, rig->modem.OBEX().Objects[0]->Content);
  EXPECT_EQ(std::vector<std::string>{"telecom/pb.vcf"}, arrived);
  EXPECT_EQ(-1, rig->modem.OBEX().MaxPacketLength); // not connected any more
  // One CONNECT (80), three GETs (83) for the 37 bytes of content, one DISCONNECT (81).
  EXPECT_EQ(std::string("\x80\x83\x83\x83\x81"), rig->phone.opcodes);
  EXPECT_EQ(0, rig->Mode());
  // OBEX mode was entered once for the whole fetch.
  EXPECT_EQ(1, std::count(rig->modes.begin(), rig->modes.end(), 3));
  // Back in command mode the modem gets ready again, no call was seen, and the object is not
  // fetched twice.
  ASSERT_TRUE(rig->RunUntil([&] { return rig->modem.IsReadyToGo(); }, 60000));
  EXPECT_EQ(0, rig->modem.Calls().CallCount());
  // The CONNECT that opens OBEX must not be taken for a data call, which would have to be hung up.
  for (const std::string& l : rig->sent) EXPECT_NE("ATH\r", l);
  EXPECT_EQ(5u, rig->phone.opcodes.size());
}

} // namespace
