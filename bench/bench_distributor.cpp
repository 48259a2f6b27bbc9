// Pushes 10 MB of framed bytes through a three-level distributor tree, in serial-sized reads.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

constexpr size_t kTotal = 10 * 1024 * 1024;
constexpr size_t kFrame = 64;
constexpr size_t kRead = 256;

// A decoder claiming everything up to and including the first `end` byte.
void ClaimUpTo(VZelGeneralDistributor* n, char end, size_t& frames)
{
  n->OnAdvancedRecvDecode().Set(nullptr, [end](VZelGeneralDistributor* s, TChannelKey ch, uint32_t&) {
    const std::string& pending = s->GetComBuffer(ch, VZelGeneralDistributor::DirRecv);
    const void* hit = std::memchr(pending.data(), end, pending.size());
    // Without the end byte nothing is claimed, so an unfinished frame is left for a later call.
    if (!hit) return;
    // The claim includes the end byte, hence the + 1: with '\r' at index 63 the claimed length is
    // 64.
    s->SetClaimedLength(ch, VZelGeneralDistributor::DirRecv,
                        int32_t(static_cast<const char*>(hit) - pending.data() + 1));
    s->SetFailed(ch, VZelGeneralDistributor::DirRecv, false);
  });
  n->OnAdvancedRecvPoll().Set(nullptr, [&frames](VZelGeneralDistributor*, TChannelKey, uint32_t&,
                                                 std::string_view, bool& processed) {
    // The flag is set after counting, so a frame already marked as processed is not counted again.
    if (!processed) ++frames;
    processed = true;
  });
}

void BM_DistributorThreeLevels(benchmark::State& state)
{
  FakeCommChannel channel;
  VZelTopDistributor root;
  root.SetComHandler(&channel);
  // root -> two engines -> two decoders each; one decoder recognises the traffic.
  std::vector<VZelDistributorPtr> nodes;
  size_t frames = 0, otherFrames = 0;
  for (int i = 0; i < 2; ++i) {
    auto* mid = new VZelDistributor;
    mid->SetDistributor(&root);
    nodes.emplace_back(mid);
    for (int j = 0; j < 2; ++j) {
      auto* leaf = new VZelDistributor;
      leaf->SetDistributor(mid);
      nodes.emplace_back(leaf);
      // Only the second leaf under the first engine looks for '\r'. The other three look for 0x7f,
      // which the stream never holds, so they search the pending bytes in vain.
      ClaimUpTo(leaf, i == 0 && j == 1 ? '\r' : '\x7f', i == 0 && j == 1 ? frames : otherFrames);
    }
    mid->OnTimerPoll().Set(nullptr, [](VZelGeneralDistributor*, uint32_t&) {});
  }

  std::string stream;
  while (stream.size() < kTotal) {
    // 63 equal letters and '\r' make one 64-byte frame; the letter moves on with each frame and
    // returns to 'A' after 26. The total is 163840 frames, four to each 256-byte read, so no frame
    // straddles two reads.
    std::string frame(kFrame - 1, 'A' + char(stream.size() / kFrame % 26));
    stream += frame + '\r';
  }

  for (auto _ : state) {
    // The leaf's handler counts into this variable by reference; without the reset a second pass
    // would add to the first and fail the check below.
    frames = 0;
    for (size_t pos = 0; pos < stream.size(); pos += kRead)
      channel.Receive(std::string_view(stream).substr(pos, kRead));
    if (frames != stream.size() / kFrame) state.SkipWithError("frames lost");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
  root.DeleteChannel(NilChannelKey);
}
BENCHMARK(BM_DistributorThreeLevels)->Unit(benchmark::kMillisecond);

} // namespace
