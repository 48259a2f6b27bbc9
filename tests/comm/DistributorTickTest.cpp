/*
 * Checks what TimerTick does to a small tree: pending bytes are dispatched first, then timer
 * handlers run, then timed callbacks, with children before parents. The tests set handlers that
 * log node names, move the fake clock and tick by hand, so order and timing are exact. Later ones
 * release nodes, throw or tick again from inside a handler and check that the walk still reaches
 * the nodes that remain.
 */
#include "DistributorFixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace {

// root -> a -> (a1, a2), b
class Tick : public DistributorFixture {
protected:
  void SetUp() override
  {
    DistributorFixture::SetUp();
    a = Node(&root, "a");
    a1 = Node(a, "a1");
    a2 = Node(a, "a2");
    b = Node(&root, "b");
  }
  // Parents come first here, so the children-first order expected in the logs cannot simply mirror
  // the order in which handlers were set.
  std::vector<VZelGeneralDistributor*> All() { return {&root, a, a1, a2, b}; }
  TDistributorPollProc::Handler Logger()
  {
    return [this](VZelGeneralDistributor* s, uint32_t&) { log.push_back(Name(s)); };
  }
  VZelDistributor *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
};

const std::vector<std::string> kDeepestFirst{"a1", "a2", "a", "b", "root"};

TEST_F(Tick, EveryWalkVisitsChildrenBeforeParents)
{
  for (VZelGeneralDistributor* n : All()) n->OnTimerPoll().Set(this, Logger());
  root.TimerTick();
  EXPECT_EQ(log, kDeepestFirst);

  log.clear();
  for (VZelGeneralDistributor* n : All()) {
    n->OnTimerPoll().Clear();
    n->OnTimeout().Set(this, Logger());
    n->ArmTimeout(50);
  }
  clock.Advance(50);
  root.TimerTick();
  EXPECT_TRUE(log.empty()); // not more than 50 ms yet
  clock.Advance(1);
  root.TimerTick();
  root.TimerTick(); // one-shot
  EXPECT_EQ(log, kDeepestFirst);

  log.clear();
  for (VZelGeneralDistributor* n : All())
    n->SetTimedCallback(10, true, this, [this](VZelGeneralDistributor* s) { log.push_back(Name(s)); });
  clock.Advance(11);
  root.TimerTick();
  EXPECT_EQ(log, kDeepestFirst);
  root.TimerTick(); // re-armed at this tick: not yet again
  EXPECT_EQ(log.size(), kDeepestFirst.size());
}

TEST_F(Tick, GlobalEnabledAndTimerEnabledSkipTheRightWalks)
{
  int timed = 0;
  for (VZelGeneralDistributor* n : All()) n->OnTimerPoll().Set(this, Logger());
  a->SetTimedCallback(0, true, this, [&](VZelGeneralDistributor*) { ++timed; });
  // Switching a off takes a1 and a2 out of the timer walk with it, which leaves b and root.
  a->SetGlobalEnabled(false);
  clock.Advance(1);
  root.TimerTick();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "root"}));
  EXPECT_EQ(timed, 1); // timed callbacks ignore GlobalEnabled
  root.SetTimerEnabled(false);
  clock.Advance(1);
  root.TimerTick();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(timed, 2);
}

TEST_F(Tick, OneShotTimedCallbackRunsOnceAndCanBeRemoved)
{
  int once = 0, repeating = 0;
  int idOnce = 0, idRepeat = 0; // owners of the callbacks: only their addresses matter
  b->SetTimedCallback(5, false, &idOnce, [&](VZelGeneralDistributor*) { ++once; });
  b->SetTimedCallback(5, true, &idRepeat, [&](VZelGeneralDistributor*) { ++repeating; });
  // The ticks come at 6, 12, 18 and 24 ms. The first runs the one-shot, and the repeating callback
  // gets the other three.
  for (int i = 0; i < 4; ++i) {
    clock.Advance(6);
    root.TimerTick();
  }
  EXPECT_EQ(once, 1);
  // The one-shot's removal made the other wait one tick.
  EXPECT_EQ(repeating, 3);
  // An interval of -1 removes the callback of the given owner. The one-shot has already removed
  // itself, so none is left.
  b->SetTimedCallback(-1, false, &idRepeat, {});
  EXPECT_EQ(b->TimedCallbackCount(), 0);
}

TEST_F(Tick, NodeReleasingItselfInItsOwnTickHandlerIsFreedAfterIt)
{
  // The node releases itself below, so the fixture must give it up first or it would be released
  // twice.
  Disown(a2);
  QPointer<VZelDistributor> watch(a2);
  bool aliveAfterRelease = false;
  // A release inside the node's own handler is put off until the handler is done: the node is
  // alive on the next line and gone after the tick.
  a2->OnTimerPoll().Set(this, [&](VZelGeneralDistributor* s, uint32_t&) {
    s->Release();
    aliveAfterRelease = !watch.isNull();
    s->SetLastTime(1); // touching itself after Release is still safe
  });
  a->OnTimerPoll().Set(this, Logger());
  root.TimerTick();
  EXPECT_TRUE(aliveAfterRelease);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_EQ(a->Children(), std::vector<VZelDistributor*>{a1});
}

TEST_F(Tick, WalkSurvivesChildListChanges)
{
  // a1 releases its sibling a2 and hangs a new node under a; b removes itself from the tree.
  Disown(a2);
  VZelDistributor* late = nullptr;
  a1->OnTimerPoll().Set(this, [&](VZelGeneralDistributor*, uint32_t&) {
    if (late) return;
    a2->Release();
    // Although a's children are being walked at this moment, the new node is visited in the same
    // tick. On the second tick the early return above keeps a2 from being released again.
    late = Node(a, "late");
    late->OnTimerPoll().Set(this, Logger());
  });
  b->OnTimerPoll().Set(this, [&](VZelGeneralDistributor*, uint32_t&) { b->SetDistributor(nullptr); });
  root.OnTimerPoll().Set(this, Logger());
  root.TimerTick();
  root.TimerTick();
  EXPECT_EQ(log, (std::vector<std::string>{"late", "root", "late", "root"}));
  EXPECT_TRUE(root.Children() == std::vector<VZelDistributor*>{a});
}

TEST_F(Tick, HandlerExceptionIsReportedAndTheTickGoesOn)
{
  a1->OnTimerPoll().Set(this, [](VZelGeneralDistributor*, uint32_t&) { throw std::runtime_error("boom"); });
  for (VZelGeneralDistributor* n : {(VZelGeneralDistributor*)a2, (VZelGeneralDistributor*)&root})
    n->OnTimerPoll().Set(this, Logger());
  b->OnAdvancedRecvDecode().Set(this, [](VZelGeneralDistributor*, TChannelKey, uint32_t&) {
    throw std::runtime_error("bad decoder");
  });
  channel.Receive("x"); // a failing decoder must not escape the channel's event
  // The unclaimed 'x' is still pending, so the tick decodes it again and b's handler throws a
  // second time before the timer walk starts.
  root.TimerTick();
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "root"}));
  ASSERT_EQ(notes.notes.size(), 3u); // receive dispatch, tick dispatch, OnTimerPoll
  EXPECT_NE(notes.notes[2].find("boom"), std::string::npos);
  root.TimerTick();
  EXPECT_EQ(log.size(), 4u); // nothing left stuck in a handler
}

TEST_F(Tick, TickStartedInsideAHandlerSkipsThatSubtree)
{
  for (VZelGeneralDistributor* n : All()) n->OnTimerPoll().Set(this, Logger());
  bool nested = false;
  a->OnTimerPoll().Set(this, [&](VZelGeneralDistributor* s, uint32_t& t) {
    log.push_back("a");
    // If the nested tick did enter a again, this return would end the recursion and the extra "a"
    // would show in the log.
    if (nested) return;
    nested = true;
    clock.Advance(7);
    root.TimerTick();
  });
  const uint32_t before = clock.Tick();
  root.TimerTick();
  // The nested tick passes over a's subtree, because a is still in its handler, and visits b and
  // root; the outer walk then goes on and visits both once more.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a", "b", "root", "b", "root"}));
  // The outer walk went on with the time refreshed after the nested tick.
  EXPECT_EQ(b->LastTime(), before + 7);
}

TEST_F(Tick, ReceivedBytesAndTheTimerDriveTheTick)
{
  root.OnTimerPoll().Set(this, Logger());
  root.SetDoTimerAfterData(true);
  channel.Receive("x");
  EXPECT_EQ(log.size(), 1u);

  QTimer timer;
  root.SetTimer(&timer);
  timer.start(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 2u);
  QTimer other;
  root.SetTimer(&other); // the old timer no longer drives the root
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 2u);
  // Both timers are locals that end before the fixture's root, so the root lets go of the last one
  // first.
  root.SetTimer(nullptr);
}

TEST_F(Tick, HeldRootKeepsReceivedBytesAndRunsNoHandlerUntilTheLastRelease)
{
  a->OnTimerPoll().Set(this, Logger());
  b->SetTimedCallback(10, true, this, [this](VZelGeneralDistributor* s) { log.push_back(Name(s) + " timed"); });
  ClaimWhenStarts(a, 'x', 2, true);
  LogUnits(a);
  root.Hold(true);
  root.Hold(true);
  channel.Receive("xy");
  clock.Advance(20);
  root.TimerTick();
  EXPECT_TRUE(log.empty());
  root.Hold(false);
  root.TimerTick();
  EXPECT_TRUE(log.empty()) << "holds are counted";
  EXPECT_TRUE(root.Held());
  root.Hold(false);
  root.TimerTick();
  // Bytes come first, then timer handlers, then timed callbacks. The 20 ms spent under the hold
  // give one call of the 10 ms callback, not two.
  EXPECT_EQ(log, (std::vector<std::string>{"a<xy>", "a", "b timed"})) << "nothing lost, in the usual order";
}

TEST_F(Tick, LoadedRootMakesItsOwnTimer)
{
  VZelTopDistributor own;
  own.Loaded();
  ASSERT_NE(own.Timer(), nullptr);
  EXPECT_EQ(own.Timer()->objectName(), "VZelDistributionTimer");
  EXPECT_EQ(own.Timer()->interval(), 20);
  QPointer<QTimer> t(own.Timer());
  // A timer that the root made for itself in Loaded is deleted when it is replaced.
  own.SetTimer(nullptr);
  EXPECT_TRUE(t.isNull());
}

} // namespace
