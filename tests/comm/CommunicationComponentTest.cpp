/*
 * Checks the behaviour common to communication channels on a FakeCommChannel: which keys may send,
 * which key comes with received data, and which state changes are reported. Data and states are
 * posted, not delivered at once, so handlers run inside RunPosted and a test must call it before
 * it looks at the results.
 */
#include "support/FakeCommChannel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

void RunPosted() { QCoreApplication::sendPostedEvents(); }

// One send attempt: the nil setting, the key used and whether the bytes may go out.
struct SendCase {
  bool treatNil;
  int key; // 0 nil, 1 the channel itself, else a diagnostic number
  bool sent;
};

class SendToChannelTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendToChannelTest, OnlyTheMainKeySends)
{
  const SendCase& c = GetParam();
  FakeCommChannel ch;
  ch.SetTreatMainChannelAsNil(c.treatNil);
  ASSERT_TRUE(ch.Open());
  const TChannelKey key = c.key == 0   ? NilChannelKey
                          : c.key == 1 ? TChannelKey::Of(&ch)
                                       : TChannelKey::Diagnostic(TCommDiagChannel(c.key));
  EXPECT_EQ(ch.SendToChannel(key, "ab"), c.sent);
  EXPECT_EQ(ch.SentBytes(), c.sent ? "ab" : "");
}

// Exactly one main key sends under each setting: nil when the main channel is treated as nil,
// otherwise the channel's own key. Diagnostic numbers such as 512 and 516 are refused.
INSTANTIATE_TEST_SUITE_P(Keys, SendToChannelTest,
                         ::testing::Values(SendCase{true, 0, true}, SendCase{true, 1, false},
                                           SendCase{false, 0, false}, SendCase{false, 1, true},
                                           SendCase{true, 512, false}, SendCase{true, 516, false}));

TEST(CommunicationComponent, ReceivedBytesCarryTheMainKey)
{
  for (bool treatNil : {true, false}) {
    FakeCommChannel ch;
    ch.SetTreatMainChannelAsNil(treatNil);
    std::string plain;
    // Starts as a key that neither setting can produce, so a handler that never ran would be
    // noticed.
    TChannelKey seenKey = TChannelKey::Diagnostic(TCommDiagChannel::Error);
    std::string advanced;
    ch.SetOnReceiveData(this, [&](VZelCommunicationComponent* s, std::string_view d) {
      EXPECT_EQ(s, &ch);
      plain += d;
    });
    ch.SetOnAdvancedReceiveData(this, [&](VZelCommunicationComponent*, TChannelKey k, std::string_view d) {
      seenKey = k;
      advanced += d;
    });
    // The length is given because of the zero byte in the middle, which has to survive delivery.
    ch.PostReceive(std::string("x\0y", 3));
    RunPosted();
    EXPECT_EQ(plain, std::string("x\0y", 3));
    EXPECT_EQ(advanced, plain);
    EXPECT_EQ(seenKey, treatNil ? NilChannelKey : TChannelKey::Of(&ch));
  }
}

TEST(CommunicationComponent, DiagnosticKeysAreNotObjects)
{
  EXPECT_EQ(TChannelKey::Diagnostic(TCommDiagChannel::RawData).DiagnosticCode(), 515);
  EXPECT_EQ(NilChannelKey.DiagnosticCode(), 0);
  EXPECT_TRUE(NilChannelKey.IsNil());
}

class StateReporting : public ::testing::Test {
protected:
  // Kept apart from construction so that a test can open the channel before any handler exists.
  void Listen()
  {
    ch.SetOnStateChange(this, [this](QObject* s, TCommState st) {
      EXPECT_EQ(s, &ch);
      states.push_back(st);
    });
    ch.SetOnAdvancedStateChange(this, [this](VZelCommunicationComponent*, TChannelKey k, TCommState) {
      // The state event names the object itself even when the main channel is nil.
      EXPECT_EQ(k, TChannelKey::Of(&ch));
      ++advanced;
    });
  }
  FakeCommChannel ch;
  std::vector<TCommState> states;
  int advanced = 0;
};

TEST_F(StateReporting, RepeatedAndResolvedStatesAreReportedOnce)
{
  Listen();
  ch.Open();
  ch.PostStateValue(CommStateFirst); // resolves to Connected: a repeat
  ch.PostStateValue(CommStateConnected);
  RunPosted();
  ch.Close();
  RunPosted();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateDisconnected}));
  EXPECT_EQ(advanced, 2);
}

TEST_F(StateReporting, StateWithoutHandlerIsLost)
{
  ch.Open();
  RunPosted();
  Listen();
  ch.PostStateValue(CommStateFirst);
  RunPosted();
  // Nothing was recorded as reported, so the first state after assignment is delivered.
  EXPECT_EQ(states, std::vector<TCommState>{CommStateConnected});
}

TEST_F(StateReporting, FailedOpenKeepsTheErrorCodeUntilTheNextAttempt)
{
  Listen();
  // A non-zero value makes Open() fail with that code, and 0 lets it succeed again.
  ch.SetOpenFailure(5);
  EXPECT_FALSE(ch.Open());
  EXPECT_EQ(ch.LastError(), 5u);
  ch.SetOpenFailure(0);
  EXPECT_TRUE(ch.Open());
  EXPECT_EQ(ch.LastError(), 0u);
  // Both attempts are still queued here; one pass delivers Failed and then Connected, so the later
  // state does not replace the earlier one.
  RunPosted();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateFailed, CommStateConnected}));
}

} // namespace
