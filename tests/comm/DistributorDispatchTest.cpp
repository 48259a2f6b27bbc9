/*
 * Feeds bytes through a fake channel into a root with a small tree below it and checks who gets
 * them. A receive adds to the pending buffer, decode handlers place claims on its front, one claim
 * wins, and its chunk goes from the claimant up through its parents to the root. Bytes nobody
 * claims are reported as a failed transfer and stay pending. Later tests change the channel list,
 * the tree or the buffer while such a dispatch runs.
 */
#include "DistributorFixture.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using Dispatch = DistributorFixture;

// Both decoders see 'A' and claim 5 and 3 bytes. The 3-byte claim is served, so "ABC" goes to b1,
// then b, then root, and a gets no unit.
TEST_F(Dispatch, ShortestClaimWinsAndTravelsUpItsChain)
{
  VZelDistributor* a = Node(&root, "a");
  VZelDistributor* b = Node(&root, "b");
  VZelDistributor* b1 = Node(b, "b1");
  ClaimWhenStarts(a, 'A', 5, true);
  ClaimWhenStarts(b1, 'A', 3, true);
  for (VZelGeneralDistributor* n : {(VZelGeneralDistributor*)&root, (VZelGeneralDistributor*)a,
                                    (VZelGeneralDistributor*)b, (VZelGeneralDistributor*)b1})
    LogUnits(n);
  LogTransfers(&root);

  channel.Receive("ABCDEFGH");

  EXPECT_EQ(log, (std::vector<std::string>{"b1<ABC>", "b<ABC>", "root<ABC>"}));
  // The 5-byte claim was dropped by the next decode, which saw "DEFGH" and claimed nothing.
  EXPECT_EQ(transfers, (std::vector<std::string>{"root:ABC:b1:good", "root:DEFGH:none:failed"}));
  // A failed transfer only reports bytes: "DEFGH" stays in the receive buffer, where a later
  // decode can claim it together with whatever follows.
  EXPECT_EQ(root.GetComBuffer(0), "DEFGH");
  EXPECT_EQ(a->GetClaimedLength(0), 0);
}

struct ClaimCase {
  int firstLength;
  bool firstGood;
  int secondLength;
  bool secondGood;
  const char* winner;
};

class ClaimChoice : public DistributorFixture, public ::testing::WithParamInterface<ClaimCase> {};

// A good claim beats a failed one whatever the lengths, and among claims of the same kind the
// shorter wins. At equal length the later node wins if both are good, the earlier one if both
// failed.
TEST_P(ClaimChoice, GoodBeforeFailedThenShortestThenTheLaterGoodOne)
{
  const ClaimCase& c = GetParam();
  VZelDistributor* first = Node(&root, "first");
  VZelDistributor* second = Node(&root, "second");
  ClaimWhenStarts(first, 'X', c.firstLength, c.firstGood);
  ClaimWhenStarts(second, 'X', c.secondLength, c.secondGood);
  LogUnits(first);
  LogUnits(second);
  // Only the first byte is 'X', so what the winner leaves behind is not claimed again and log[0]
  // is the deciding entry.
  channel.Receive("XYZW");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].substr(0, log[0].find('<')), c.winner);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaimChoice,
                         ::testing::Values(ClaimCase{2, true, 2, true, "second"}, ClaimCase{2, true, 2, false, "first"},
                                           ClaimCase{2, false, 2, true, "second"}, ClaimCase{2, false, 2, false, "first"},
                                           ClaimCase{4, true, 3, true, "second"}, ClaimCase{3, false, 4, false, "first"},
                                           // A broken frame that ends at the CR of a line does not cut the line.
                                           ClaimCase{3, false, 4, true, "second"}, ClaimCase{4, true, 3, false, "first"}));

TEST_F(Dispatch, UnclaimedBytesAreShownOnceThenCoveredByAnEmptyTransfer)
{
  VZelDistributor* n = Node(&root, "n");
  LogTransfers(&root);
  LogUnits(n);
  channel.Receive("ab");
  channel.Receive("c");
  ClaimWhenStarts(n, 'a', 9, false); // longer than what is pending: takes all of it
  channel.Receive("d");
  // The last transfer carries just "d", because "abc" was reported before, whereas the unit below
  // carries all four pending bytes.
  EXPECT_EQ(transfers, (std::vector<std::string>{"root:ab:none:failed", "root:c:none:failed", "root:d:n:failed"}));
  // The failed unit still reaches its claimant, flagged as processed.
  EXPECT_EQ(log, std::vector<std::string>{"n<abcd>!"});
  EXPECT_TRUE(root.GetComBuffer(0).empty());
}

TEST_F(Dispatch, ClaimCoveringOnlyShownBytesGivesEmptyTransfer)
{
  VZelDistributor* n = Node(&root, "n");
  LogTransfers(&root);
  channel.Receive("ab");
  // A claim set between dispatches is served by pass 0, without decoding.
  n->SetClaimedLength(NilChannelKey, 0, 2);
  // A claim counts as failed until this call clears the flag; without it the second transfer would
  // end in "failed".
  n->SetFailed(NilChannelKey, 0, false);
  uint32_t t = 0;
  root.DispatchBuffer(0, t);
  EXPECT_EQ(transfers, (std::vector<std::string>{"root:ab:none:failed", "root::n:good"}));
}

TEST_F(Dispatch, BytesShownBeyondAShorterClaimAreNotShownAgain)
{
  VZelDistributor* n = Node(&root, "n");
  LogTransfers(&root);
  channel.Receive("abc");
  ClaimWhenStarts(n, 'a', 1, true);
  channel.Receive("d");
  // On "d" the buffer is "abcd". Serving 'a' has nothing new to report, and the next decode sees
  // "bcd" and claims nothing, so only "d" is left to show. The count of bytes already shown must
  // therefore shrink with a served claim.
  EXPECT_EQ(transfers, (std::vector<std::string>{"root:abc:none:failed", "root::n:good", "root:d:none:failed"}));
  EXPECT_EQ(root.GetComBuffer(0), "bcd");
}

TEST_F(Dispatch, ProcessedFlagSetByChildIsSeenByParent)
{
  VZelDistributor* p = Node(&root, "p");
  VZelDistributor* c = Node(p, "c");
  ClaimWhenStarts(c, 'k', 1, true);
  // The flag is passed by reference and one value travels up the chain, so what c sets here is
  // what p's handler reads.
  c->OnAdvancedRecvPoll().Set(this, [](VZelGeneralDistributor*, TChannelKey, uint32_t&, std::string_view, bool& pr) {
    pr = true;
  });
  LogUnits(p);
  channel.Receive("k");
  EXPECT_EQ(log, std::vector<std::string>{"p<k>!"});
}

TEST_F(Dispatch, ComDecodeRecordCarriesThePendingBytesOnRootAndChild)
{
  VZelDistributor* n = Node(&root, "n");
  std::vector<std::string> seen;
  for (VZelGeneralDistributor* node : {(VZelGeneralDistributor*)&root, (VZelGeneralDistributor*)n})
    node->OnAdvancedComDecode().Set(this, [&](VZelGeneralDistributor* s, TChannelKey, PVZelDistributor_ChannelRecord rec,
                                              uint32_t) {
      seen.push_back(Name(s) + ":" + (rec->Buffer ? *rec->Buffer : std::string("(none)")));
    });
  channel.Receive("ab");
  // Stops here if an event is absent, since the next lines index the vector. The root decodes
  // before its child, the opposite of the way a claimed unit travels.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "root:ab");
  EXPECT_EQ(seen[1], "n:ab");
}

// The plain decode events: each direction's own, on the first channel.
TEST_F(Dispatch, ComDecodeEventsFollowTheirDirection)
{
  VZelDistributor* n = Node(&root, "n");
  std::vector<std::string> seen;
  n->OnComRecvDecode().Set(this, [&](VZelGeneralDistributor*, uint32_t&) { seen.push_back("recv"); });
  n->OnComSendDecode().Set(this, [&](VZelGeneralDistributor*, uint32_t&) { seen.push_back("send"); });
  channel.Receive("ab");
  EXPECT_EQ(seen, std::vector<std::string>{"recv"});
  seen.clear();
  n->SendComData("cd");
  EXPECT_EQ(seen, std::vector<std::string>{"send"});
}

TEST_F(Dispatch, DisabledDirectionTakesTheSubtreeOut)
{
  VZelDistributor* p = Node(&root, "p");
  VZelDistributor* c = Node(p, "c");
  ClaimWhenStarts(c, 'k', 1, true);
  LogUnits(c);
  LogTransfers(c);
  // Only p is switched off. c keeps its own setting and its claim on 'k', yet neither units nor
  // transfers reach it.
  p->SetDirectionEnabled(VZelGeneralDistributor::DirRecv, false);
  channel.Receive("k");
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(transfers.empty());
}

TEST_F(Dispatch, NodeReleasingItselfInItsPollIsFreedAfterPassingTheClaim)
{
  VZelDistributor* p = Node(&root, "p");
  // Made without Node(), because the handler below releases it and the fixture's list would
  // release it a second time.
  auto* c = new VZelDistributor;
  c->SetDistributor(p);
  QPointer<VZelDistributor> watch(c);
  ClaimWhenStarts(c, 'z', 1, true);
  c->OnAdvancedRecvPoll().Set(this, [](VZelGeneralDistributor* s, TChannelKey, uint32_t&, std::string_view, bool&) {
    s->Release();
  });
  // Starts as true, so that the check for false also proves that p's handler ran.
  bool childAliveInParent = true;
  p->OnAdvancedRecvPoll().Set(this, [&](VZelGeneralDistributor*, TChannelKey, uint32_t&, std::string_view, bool&) {
    childAliveInParent = !watch.isNull();
  });
  // c is freed between its own handler and p's, so passing the claim on must not read anything
  // from c.
  channel.Receive("z");
  EXPECT_FALSE(childAliveInParent);
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(p->Children().empty());
}

TEST_F(Dispatch, SendGoesToTheChannelAndThroughTheSendDirection)
{
  VZelDistributor* n = Node(&root, "n");
  std::string seen;
  root.OnComSendTransfer().Set(this, [&](VZelGeneralDistributor*, uint32_t, std::string_view d,
                                         VZelGeneralDistributor*, bool) { seen += d; });
  n->SendComData("PING");
  EXPECT_EQ(channel.SentBytes(), "PING");
  EXPECT_EQ(seen, "PING");
}

TEST_F(Dispatch, SendToChannelKeyHonoursTheUpdateHandler)
{
  VZelDistributor* n = Node(&root, "n");
  uint32_t t = 0;
  n->SendComData(NilChannelKey, t, "a");
  // The handler can replace the target component. A null target drops the send before it reaches
  // the channel or the send buffer.
  root.OnUpdateHandler().Set(this, [](VZelTopDistributor*, VZelCommunicationComponent*& h, TChannelKey&) {
    h = nullptr;
  });
  n->SendComData(NilChannelKey, t, "b");
  EXPECT_EQ(channel.SentBytes(), "a");
  EXPECT_EQ(root.GetComBuffer(1), "a"); // unclaimed "a" stays pending; "b" never entered
}

TEST_F(Dispatch, NewChannelKeyGrowsEveryNodeAndDeletionMovesTheLast)
{
  VZelDistributor* p = Node(&root, "p");
  VZelDistributor* c = Node(p, "c");
  const auto keyA = TChannelKey::Diagnostic(TCommDiagChannel::Error);
  const auto keyB = TChannelKey::Diagnostic(TCommDiagChannel::RawData);
  std::vector<std::string> seen;
  root.OnAdvancedRecvTransfer().Set(this, [&](VZelGeneralDistributor*, TChannelKey k, uint32_t&, std::string_view d,
                                              VZelGeneralDistributor*, bool) {
    seen.push_back(std::to_string(k.DiagnosticCode()) + ":" + std::string(d));
  });
  channel.ReceiveOnChannel(keyA, "err");
  channel.ReceiveOnChannel(keyB, "raw");
  EXPECT_EQ(seen, (std::vector<std::string>{"512:err", "515:raw"}));
  EXPECT_EQ(root.ChannelCount(), 3);
  EXPECT_EQ(c->ChannelRecords(0).size(), 3u);
  EXPECT_EQ(c->GetComBuffer(keyB, 0), "raw");

  // keyA sits at index 1 and keyB at 2. Deleting keyA moves the last record into the gap, so an
  // index taken before a deletion can be wrong after it.
  EXPECT_TRUE(root.DeleteChannel(keyA));
  EXPECT_FALSE(root.DeleteChannel(keyA));
  EXPECT_EQ(root.ChannelIndex(keyB), 1);
  EXPECT_EQ(c->ChannelRecords(1).size(), 2u);
  EXPECT_EQ(c->GetComBuffer(keyB, 0), "raw"); // the cached reference moved with its channel
  EXPECT_TRUE(root.DeleteChannel(keyB));
}

TEST_F(Dispatch, DeletionDuringDispatchWaitsAndIsRevivedByUse)
{
  const auto key = TChannelKey::Diagnostic(TCommDiagChannel::Warning);
  VZelDistributor* n = Node(&root, "n");
  root.ChannelIndex(key);
  bool revive = false;
  // A deletion asked for during a dispatch only marks the channel and is carried out once the
  // dispatch ends, so the first round goes from 2 channels to 1. Asking for the key again inside
  // the dispatch cancels the mark, so the second round ends with 2.
  n->OnAdvancedRecvDecode().Set(this, [&](VZelGeneralDistributor*, TChannelKey, uint32_t&) {
    root.DeleteChannel(key);
    EXPECT_EQ(root.ChannelCount(), 2); // only marked
    if (revive) root.ChannelIndex(key);
  });
  channel.Receive("x");
  EXPECT_EQ(root.ChannelCount(), 1);
  root.ChannelIndex(key);
  revive = true;
  channel.Receive("y");
  EXPECT_EQ(root.ChannelCount(), 2);
  root.DeleteChannel(key);
}

TEST_F(Dispatch, MainChannelReleaseAbortsTheRunningDispatch)
{
  VZelDistributor* n = Node(&root, "n");
  ClaimWhenStarts(n, 'q', 1, true);
  int units = 0;
  n->OnAdvancedRecvPoll().Set(this, [&](VZelGeneralDistributor*, TChannelKey, uint32_t&, std::string_view, bool&) {
    // Deleting the main channel drops its remaining bytes and claims, but the channel can still be
    // used afterwards.
    if (++units == 1) root.DeleteChannel(NilChannelKey);
  });
  channel.Receive("qqq");
  EXPECT_EQ(units, 1);
  EXPECT_EQ(n->GetClaimedLength(0), 0);
  channel.Receive("qq");
  // The two units of "qq" make 3; had the two unserved 'q' bytes survived the release, the count
  // would be 5.
  EXPECT_EQ(units, 3);
}

TEST_F(Dispatch, RunawayDecoderIsStoppedByDroppingBytes)
{
  VZelDistributor* n = Node(&root, "n");
  // Claims and, on receipt, feeds the same bytes back: without the brake this never ends.
  ClaimWhenStarts(n, 'r', 1, true);
  // The child's buffer is the root's pending buffer, so appending here gives the running dispatch
  // another 'r' to claim after each unit.
  n->OnAdvancedRecvPoll().Set(this, [&](VZelGeneralDistributor* s, TChannelKey ch, uint32_t&, std::string_view,
                                        bool&) { s->GetComBuffer(ch, 0) += "r"; });
  channel.Receive("r");
  EXPECT_TRUE(root.GetComBuffer(0).empty());
  EXPECT_NE(std::find(notes.notes.begin(), notes.notes.end(), "problem"), notes.notes.end());
}

TEST_F(Dispatch, TreeShapeRules)
{
  VZelDistributor* a = Node(&root, "a");
  VZelDistributor* b = Node(a, "b");
  root.ChannelIndex(TChannelKey::Diagnostic(TCommDiagChannel::Error));
  root.ChannelIndex(TChannelKey::Diagnostic(TCommDiagChannel::Warning));
  b->GetComBuffer(2);
  // The refused move also takes a off the root, which detaches its whole subtree: b drops to one
  // record per direction, without a buffer, and asking for the buffer throws.
  a->SetDistributor(b); // would be a cycle
  EXPECT_EQ(a->Distributor(), nullptr);
  EXPECT_EQ(b->ChannelRecords(1).size(), 1u);
  EXPECT_EQ(b->ChannelRecords(0)[0].Buffer, nullptr);
  EXPECT_THROW(b->GetComBuffer(0), std::logic_error);
  a->SetDistributor(&root);
  EXPECT_EQ(b->ChannelRecords(0).size(), 3u);
  EXPECT_EQ(b->GetTopDistributor(), &root);
  b->SetClaimedLength(0, 4);
  // A negative length is refused: the earlier 4 stays and a note is left, the only one in this
  // test.
  b->SetClaimedLength(0, -1);
  EXPECT_EQ(b->GetClaimedLength(0), 4);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"ses peknej jeliman"});
  root.DeleteChannel(TChannelKey::Diagnostic(TCommDiagChannel::Error));
  root.DeleteChannel(TChannelKey::Diagnostic(TCommDiagChannel::Warning));
}

} // namespace

namespace {

TEST(DistributorLoading, LoadedNodeJoinsTheFirstRootAmongTheApplicationsComponents)
{
  // The form hangs from the application object and the root sits under form and frame, so finding
  // it takes a search through nested children.
  QObject form(QCoreApplication::instance());
  QObject frame(&form);
  auto* top = new VZelTopDistributor(&frame);
  VZelDistributorPtr node(new VZelDistributor);
  node->Loaded();
  EXPECT_EQ(node->Distributor(), top);
  EXPECT_EQ(FindTopDistributor(&form, top), nullptr);
  node.reset();
  EXPECT_TRUE(top->Children().empty());
}

} // namespace
