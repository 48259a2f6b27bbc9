/*
 * Runs VZelCommCP2112 against a fake bridge library: loading and listing, opening and closing,
 * framed and raw transfers, resets, and freeing from inside handlers. A worker talks to the bridge
 * and its reports come back through the event loop, so a test queues the answers, opens the
 * channel and spins until the effect shows. The library must be bound before a channel is made,
 * and a channel is given up with WantFree, not delete. Handlers made by MakeChannel all write to
 * the same fixture fields.
 */
#include "comm/VZelCommCP2112.h"
#include "FakeBridge.h"
#include "PtyPair.h"
#include "support/DebugNoteCounter.h"
#include "platform/Win32Error.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <memory>

using kxtest::DeviceFrame;
using kxtest::FakeBridge;
using kxtest::SpinUntil;

namespace {

TEST(Cp2112LibraryTest, LoadsOnlyACompleteLibraryFromTheGivenFolder)
{
  struct Case {
    std::string folder;
    bool loads;
  } cases[] = {
      {kxtest::FakeBridgeFolder(), true},
      {kxtest::FakeBridgeFolder() + "/", true},
      {kxtest::IncompleteBridgeFolder(), false}, // lacks one of the 15 functions
      {kxtest::FakeBridgeDir(), false},          // no library file there
      {"", false},
      {"tests/comm/fakebridge/complete", false}, // relative: never resolved against the working folder
  };
  for (const Case& c : cases) EXPECT_EQ(VZelCp2112Library::Load(c.folder) != nullptr, c.loads) << c.folder;
}

TEST(Cp2112LibraryTest, WithoutTheLibraryNoBridgeIsOfferedAndNoChannelCanBeMade)
{
  FakeBridge::Instance().Clear();
  // A bridge is plugged in, so the empty list below comes from the missing library and not from a
  // missing device.
  FakeBridge::Instance().AddBridge("KX0001", "ZEL", "Bridge");
  VZelCommCP2112Binding binding(kxtest::IncompleteBridgeFolder());
  EXPECT_FALSE(binding.Bound());
  // The old entry shows that ListDevices clears the list even when it has nothing to offer.
  TZelPortList names{{"old", true}};
  VZelCommCP2112::ListDevices(names, nullptr, {}, 1);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(VZelCommCP2112::IsDevice("KX0001"));
  EXPECT_THROW(VZelCommCP2112{}, std::logic_error);
}

// One bound library with bridge "KX0001" and a channel on it that records what it reports.
class Cp2112ChannelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    fake.Clear();
    bridge = fake.AddBridge("KX0001", "ZEL s.r.o.", "KX bridge");
    binding = std::make_unique<VZelCommCP2112Binding>(kxtest::FakeBridgeFolder());
    // Stops the set-up here when binding failed, since constructing a channel without a library
    // throws.
    ASSERT_TRUE(binding->Bound());
    channel = MakeChannel();
  }
  void TearDown() override
  {
    // Null when the test has already freed the channel. The channel is released before the
    // library, and the last call carries out deletions that were only posted.
    if (channel) channel->WantFree();
    binding.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The caller has to give the channel up with WantFree; TearDown does so only for the one kept in
  // the channel field.
  VZelCommCP2112* MakeChannel()
  {
    auto* c = new VZelCommCP2112;
    c->SetDeviceName("KX0001");
    c->SetOnReceiveData(this, [this](VZelCommunicationComponent*, std::string_view d) { received += d; });
    c->SetOnStateChange(this, [this](QObject*, TCommState s) { states.push_back(s); });
    c->SetOnAdvancedReceiveData(this, [this](VZelCommunicationComponent*, TChannelKey key, std::string_view d) {
      if (key.DiagnosticCode()) diagnostics.emplace_back(key.DiagnosticCode(), std::string(d));
    });
    return c;
  }
  bool HasDiagnostic(int key, const std::string& text) const
  {
    // Looks for a part of the text under the given key, so the rest of the message may vary.
    for (const auto& [k, t] : diagnostics)
      if (k == key && t.find(text) != std::string::npos) return true;
    return false;
  }
  bool OpenAndSettle()
  {
    // Open() returns before its state report is delivered. Waiting for the first report keeps it
    // from mixing with later ones; this works only while states is still empty.
    return channel->Open() && SpinUntil([&] { return !states.empty(); });
  }

  FakeBridge& fake = FakeBridge::Instance();
  int bridge = -1;
  std::unique_ptr<VZelCommCP2112Binding> binding;
  VZelCommCP2112* channel = nullptr;
  std::string received;
  std::vector<TCommState> states;
  std::vector<std::pair<int, std::string>> diagnostics;
};

TEST_F(Cp2112ChannelTest, ListsBridgesBySerialNumberWithMarksAndInfos)
{
  fake.AddBridge("KX0002", "Other maker", "Bridge");
  fake.AddBridge("SAME", "SAME", "SAME"); // identical names say nothing: not listed by serial number
  TZelPortList names;
  std::vector<std::string> infos;
  VZelCommCP2112::ListDevices(names, &infos, {"ZEL*"}, 1);
  EXPECT_EQ(names, (TZelPortList{{"KX0001", true}, {"KX0002", false}}));
  EXPECT_EQ(infos, (std::vector<std::string>{"ZEL s.r.o.", "Other maker"}));

  // Replaces the two names from before instead of adding to them. With 0 the full description is
  // the name, so the bridge with identical names is listed too, giving three.
  VZelCommCP2112::ListDevices(names, nullptr, {}, 0);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].Name, "V10C4 PEA90 R0102 MZEL s.r.o. DKX bridge SKX0001");
  // The letter case does not matter, but the whole serial number must match: "KX000" is only a
  // beginning and is refused.
  EXPECT_TRUE(VZelCommCP2112::IsDevice("kx0002"));
  EXPECT_FALSE(VZelCommCP2112::IsDevice("KX000"));
}

TEST_F(Cp2112ChannelTest, OpensAndClosesWithStateReports)
{
  EXPECT_EQ(channel->GetState(), CommStateDisconnected);
  ASSERT_TRUE(OpenAndSettle());
  EXPECT_TRUE(channel->IsOpen());
  EXPECT_EQ(channel->GetConfigAsString(), "\"KX0001\"");
  EXPECT_TRUE(fake.IsOpen(bridge));
  // Close() waits for the device: the closed state and the Disconnected report are checked right
  // after it, without spinning.
  channel->Close();
  EXPECT_FALSE(channel->IsOpen());
  EXPECT_FALSE(fake.IsOpen(bridge));
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateDisconnected}));
  EXPECT_FALSE(channel->Send("x"));
}

TEST_F(Cp2112ChannelTest, AnUnknownSerialNumberFailsToOpen)
{
  channel->SetDeviceName("NOPE");
  EXPECT_FALSE(channel->Open());
  ASSERT_TRUE(SpinUntil([&] { return !states.empty(); }));
  EXPECT_EQ(states.back(), CommStateFailed);
  EXPECT_EQ(channel->GetState(), CommStateFailed);
  // This failure shows in the return value and in the state, not in the error code, which stays 0.
  EXPECT_EQ(channel->LastError(), 0u);
}

TEST_F(Cp2112ChannelTest, ASendOf100BytesGoesOutAsFramesOf59And41)
{
  ASSERT_TRUE(OpenAndSettle());
  // An empty send succeeds but writes nothing; otherwise the count of two writes below would not
  // hold.
  EXPECT_TRUE(channel->Send(""));
  std::string data(100, '\0');
  // The letters repeat every 26 bytes, so a wrong split shows: the second frame must start at byte
  // 59, which is 'H' (59 % 26 = 7).
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('A' + i % 26);
  fake.SetBusy(bridge, 2); // the bridge is waited for until it no longer reports busy
  ASSERT_TRUE(channel->Send(data));
  ASSERT_TRUE(SpinUntil([&] { return fake.WriteCount(bridge) == 2; }));
  // Colon, length byte and 59 data bytes fill a transfer of 61 bytes; the remaining 41 go into the
  // second one.
  EXPECT_EQ(fake.Write(bridge, 0), ":" + std::string(1, char(59)) + data.substr(0, 59));
  EXPECT_EQ(fake.Write(bridge, 1), ":" + std::string(1, char(41)) + data.substr(59));
}

TEST_F(Cp2112ChannelTest, AutoReadTakesBytesAsTheyComeAndWritesUnframed)
{
  channel->SetProtocol(cp2112pAutoRead);
  fake.Answer(bridge, "raw");
  ASSERT_TRUE(OpenAndSettle());
  // At least 61, because further polls may have added more bytes by the time this is checked.
  ASSERT_TRUE(SpinUntil([&] { return received.size() >= 61; }));
  EXPECT_EQ(received.substr(0, 61), "raw" + std::string(58, '\0')); // the whole transfer, unparsed
  // Without the two header bytes all 61 bytes of a transfer carry data, so 70 bytes split into 61
  // and 9.
  ASSERT_TRUE(channel->Send(std::string(70, 'u')));
  ASSERT_TRUE(SpinUntil([&] { return fake.WriteCount(bridge) == 2; }));
  EXPECT_EQ(fake.Write(bridge, 0), std::string(61, 'u'));
  EXPECT_EQ(fake.Write(bridge, 1), std::string(9, 'u'));
}

TEST_F(Cp2112ChannelTest, ACloseWritesWhatWasQueuedFirst)
{
  ASSERT_TRUE(OpenAndSettle());
  // 130 bytes make three frames, 59 + 59 + 12. All three must be written when Close() returns, as
  // nothing spins in between.
  ASSERT_TRUE(channel->Send(std::string(130, 'z')));
  channel->Close();
  EXPECT_EQ(fake.WriteCount(bridge), 3);
  EXPECT_EQ(states.back(), CommStateDisconnected);
}

TEST_F(Cp2112ChannelTest, AFrameFromTheDeviceArrivesThroughTheReceiveEvent)
{
  fake.Answer(bridge, DeviceFrame("hello"));
  fake.Answer(bridge, DeviceFrame(" world"));
  ASSERT_TRUE(OpenAndSettle());
  ASSERT_TRUE(SpinUntil([&] { return received == "hello world"; })) << received;
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(Cp2112ChannelTest, AnswersThatAreNoFramesGiveNoData)
{
  // Raw data is not among the default levels, so it is added to them; without it the 515 report
  // checked below would not come.
  channel->SetDebugLevels(kCp2112DefaultDebugLevels | Cp2112Level(cp2112dlRawData));
  fake.Answer(bridge, "#garbage");
  fake.Answer(bridge, DeviceFrame(""));
  fake.Answer(bridge, DeviceFrame("ok"));
  ASSERT_TRUE(OpenAndSettle());
  ASSERT_TRUE(SpinUntil([&] { return received == "ok"; })) << received;
  // The raw report starts with the transfer length, 61, as one byte. Garbage in place of a frame
  // start is reported but asks for no reset, unlike garbage behind a frame.
  EXPECT_TRUE(HasDiagnostic(515, std::string(1, char(61)) + "#garbage"));
  EXPECT_FALSE(HasDiagnostic(512, "Need USB reset"));
}

TEST_F(Cp2112ChannelTest, GarbageAfterAFrameResetsTheBridge)
{
  struct Case {
    std::string answer, data;
  } cases[] = {
      {DeviceFrame("abc", "\x17rest"), "abc"},
      {DeviceFrame("", "\x01"), ""},
  };
  for (const Case& c : cases) {
    diagnostics.clear();
    received.clear();
    // Taken anew for each case, because the fake keeps counting. Open() adds one and the reset
    // adds another, also in the second case, where the channel is still open from the first.
    const int opens = fake.OpenCount(bridge);
    fake.Answer(bridge, c.answer);
    ASSERT_TRUE(channel->Open());
    ASSERT_TRUE(SpinUntil([&] { return HasDiagnostic(512, "Need USB reset"); }));
    ASSERT_TRUE(SpinUntil([&] { return fake.OpenCount(bridge) == opens + 2; })); // reopened by the reset
    // What the frame carried before the garbage is still delivered: "abc" in the first case,
    // nothing in the second.
    EXPECT_EQ(received, c.data);
    EXPECT_TRUE(channel->IsOpen());
    EXPECT_EQ(channel->GetState(), CommStateConnected);
  }
}

TEST_F(Cp2112ChannelTest, AResetThatCannotReopenReportsFailed)
{
  fake.Answer(bridge, DeviceFrame("abc", "x"));
  // The answer is still read, and its trailing "x" calls for a reset; only then is the device
  // gone, so the reopening fails.
  fake.UnplugAfterAnswer(bridge); // the reset finds no device
  ASSERT_TRUE(OpenAndSettle());
  ASSERT_TRUE(SpinUntil([&] { return states.back() == CommStateFailed; }));
  EXPECT_EQ(channel->GetState(), CommStateFailed);
}

TEST_F(Cp2112ChannelTest, AnUnpluggedBridgeGivesWarningsAndStaysConnected)
{
  ASSERT_TRUE(OpenAndSettle());
  fake.Unplug(bridge);
  ASSERT_TRUE(SpinUntil([&] { return HasDiagnostic(513, "Failed HidSmbus_ReadRequest on KX0001"); }));
  EXPECT_EQ(channel->GetState(), CommStateConnected);
  // Failed reads on a missing bridge give warnings only. The state turns to Failed when a reopen
  // fails, as in the test before.
  EXPECT_EQ(states, std::vector<TCommState>{CommStateConnected});
}

TEST_F(Cp2112ChannelTest, ABridgeThatStaysBusyDoesNotHoldTheWorker)
{
  ASSERT_TRUE(OpenAndSettle());
  // Far more busy replies than the test can use up, so the transfer never completes.
  fake.SetBusy(bridge, 1000000);
  ASSERT_TRUE(channel->Send("ping"));
  ASSERT_TRUE(SpinUntil([&] { return HasDiagnostic(513, "still busy"); }));
  ASSERT_TRUE(SpinUntil([&] { return HasDiagnostic(513, "gave no answer"); }));
  channel->Close(); // answered although the bridge never completes a transfer
  EXPECT_EQ(states.back(), CommStateDisconnected);
}

TEST_F(Cp2112ChannelTest, AManualReadChannelIsNeverPolled)
{
  const int other = fake.AddBridge("KX0002", "ZEL", "Bridge");
  channel->SetProtocol(cp2112pManualRead);
  fake.Answer(bridge, DeviceFrame("never"));
  ASSERT_TRUE(OpenAndSettle());
  VZelCommCP2112* polled = MakeChannel();
  polled->SetDeviceName("KX0002");
  ASSERT_TRUE(polled->Open());
  // The second channel serves as a clock: three read requests on its bridge show that polling is
  // going on, which gives the zero count on the first bridge its meaning.
  ASSERT_TRUE(SpinUntil([&] { return fake.ReadRequestCount(other) >= 3; }));
  EXPECT_EQ(fake.ReadRequestCount(bridge), 0);
  EXPECT_EQ(received, "");
  // TearDown does not know this channel, so it is given up here.
  polled->WantFree();
}

TEST_F(Cp2112ChannelTest, CloseAndFreeInsideAHandlerWaitUntilItReturns)
{
  bool closedInside = false;
  channel->SetOnStateChange(this, [&](QObject*, TCommState s) {
    states.push_back(s);
    if (s != CommStateConnected) return;
    channel->Close();
    // Still open at this point: a Close() from inside a handler takes effect only after the
    // handler has returned.
    closedInside = !channel->IsOpen();
  });
  ASSERT_TRUE(channel->Open());
  ASSERT_TRUE(SpinUntil([&] { return !channel->IsOpen(); }));
  EXPECT_FALSE(closedInside);

  bool freed = false;
  channel->OnFreed.Set(this, [&](VZelCommCP2112*) { freed = true; });
  channel->SetOnStateChange(this, [&](QObject*, TCommState) {
    // Freeing at once would destroy the channel whose handler is running, so OnFreed must not fire
    // before the handler is left.
    channel->WantFree();
    EXPECT_FALSE(freed);
  });
  kxtest::DebugNoteCounter notes;
  channel->Open();
  ASSERT_TRUE(SpinUntil([&] { return freed; }));
  // The object is gone; TearDown would otherwise call WantFree on a dangling pointer.
  channel = nullptr;
  EXPECT_TRUE(notes.notes.empty());
}

TEST_F(Cp2112ChannelTest, AReopenInsideAHandlerIsNotUndoneByItsDeferredClose)
{
  int connects = 0;
  channel->SetOnStateChange(this, [&](QObject*, TCommState s) {
    states.push_back(s);
    // Only the first connection closes and reopens; without the count each new Connected would
    // start another round.
    if (s == CommStateConnected && ++connects == 1) {
      channel->Close();
      EXPECT_TRUE(channel->Open());
    }
  });
  ASSERT_TRUE(channel->Open());
  ASSERT_TRUE(SpinUntil([&] { return connects == 2; }));
  // Gives a close still waiting from the handler the chance to run; it would show as a closed
  // channel below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(channel->IsOpen());
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateDisconnected, CommStateConnected}));
}

TEST_F(Cp2112ChannelTest, FreeingWithoutWantFreeIsNoted)
{
  kxtest::DebugNoteCounter notes;
  delete channel;
  // Already deleted, so TearDown has to skip it.
  channel = nullptr;
  EXPECT_EQ(notes.notes, std::vector<std::string>{"vola se WantFree ne Free"});
}

TEST_F(Cp2112ChannelTest, ProgramEndClosesOpenDevices)
{
  ASSERT_TRUE(OpenAndSettle());
  // Dropping the binding closes the device under an open channel. The channel object lives on, and
  // TearDown still frees it.
  binding.reset();
  EXPECT_FALSE(fake.IsOpen(bridge));
  EXPECT_FALSE(channel->IsOpen());
}

TEST_F(Cp2112ChannelTest, ABridgeDriverThatHangsFailsTheOpenWithinTheLimit)
{
  // Shortens the wait for this test. The limit is static and shared by all channels, so it is put
  // back below; the checks in between are EXPECT, which do not leave the test early.
  VZelCommCP2112::SetWorkerAnswerLimit(50);
  kxtest::DebugNoteCounter notes;
  fake.HoldOpen(1);
  EXPECT_FALSE(channel->Open());
  EXPECT_EQ(channel->LastError(), platform::ERROR_SEM_TIMEOUT);
  EXPECT_FALSE(channel->Open()); // given up: no second wait
  // Lets the held open call go on before TearDown needs the library again.
  fake.HoldOpen(0);
  VZelCommCP2112::SetWorkerAnswerLimit(VZelCommCP2112::kWorkerAnswerMs);
  // One note for two failed opens, as only the first one waited for the limit.
  EXPECT_EQ(notes.notes.size(), 1u);
}

} // namespace
