#pragma once
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "support/DebugNoteCounter.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A root bound to an open fake channel, with helpers to hang named nodes and log what they see.
class DistributorFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    root.setObjectName("root");
    root.SetComHandler(&channel);
    root.SetDoTimerAfterData(false);
    channel.Open();
  }

  // A node owned by the fixture (released at the end unless a test releases it first).
  VZelDistributor* Node(VZelGeneralDistributor* parent, const char* name)
  {
    auto* n = new VZelDistributor;
    n->setObjectName(name);
    n->SetDistributor(parent);
    nodes.emplace_back(n);
    return n;
  }
  // Gives up the fixture's ownership, for a test that releases the node itself.
  void Disown(VZelDistributor* n)
  {
    for (auto& p : nodes)
      if (p.get() == n) (void)p.release();
  }

  static std::string Name(const VZelGeneralDistributor* n) { return n ? n->objectName().toStdString() : "none"; }

  // The node claims `length` bytes of pending receive data that start with `start`.
  void ClaimWhenStarts(VZelGeneralDistributor* n, char start, int length, bool good)
  {
    n->OnAdvancedRecvDecode().Set(this, [=](VZelGeneralDistributor* s, TChannelKey ch, uint32_t&) {
      const std::string& pending = s->GetComBuffer(ch, VZelGeneralDistributor::DirRecv);
      if (pending.empty() || pending[0] != start) return;
      s->SetClaimedLength(ch, VZelGeneralDistributor::DirRecv, length);
      if (good) s->SetFailed(ch, VZelGeneralDistributor::DirRecv, false);
    });
  }
  // Logs "name<chunk>" or "name<chunk>!" (processed) for every unit the node receives.
  void LogUnits(VZelGeneralDistributor* n)
  {
    n->OnAdvancedRecvPoll().Set(this, [this](VZelGeneralDistributor* s, TChannelKey, uint32_t&, std::string_view d,
                                             bool& processed) {
      log.push_back(Name(s) + "<" + std::string(d) + ">" + (processed ? "!" : ""));
    });
  }
  void LogTransfers(VZelGeneralDistributor* n)
  {
    n->OnAdvancedRecvTransfer().Set(this, [this](VZelGeneralDistributor* s, TChannelKey, uint32_t&,
                                                 std::string_view d, VZelGeneralDistributor* lowest, bool failed) {
      transfers.push_back(Name(s) + ":" + std::string(d) + ":" + Name(lowest) + (failed ? ":failed" : ":good"));
    });
  }

  kxtest::FakeClock clock;
  kxtest::DebugNoteCounter notes;
  FakeCommChannel channel;
  VZelTopDistributor root;
  std::vector<VZelDistributorPtr> nodes;
  std::vector<std::string> log;
  std::vector<std::string> transfers;
};
