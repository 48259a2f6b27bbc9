/*
 * Feeds TCp2112FrameReader the pieces of a bridge transfer and checks the payload it gathers, the
 * raw data flag it returns for each piece and whether it asks for a reset. Each case gets a new
 * reader, since the reader keeps its state from piece to piece.
 */
#include "comm/TCp2112FrameReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct FrameCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string data;
  bool reset;
  std::vector<bool> rawData; // per piece
};

std::string Z(size_t n) { return std::string(n, '\0'); }

class FrameReaderCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameReaderCases, TakesPayloadAndSpotsGarbage)
{
  const FrameCase& c = GetParam();
  TCp2112FrameReader reader;
  // Bytes still expected of the transfer. It shrinks with each piece: in TrailingPieceOfZeros the
  // reader is told 61, then 57.
  uint32_t wanted = 61;
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    const std::string& p = c.pieces[i];
    const auto piece = reader.Feed(reinterpret_cast<const uint8_t*>(p.data()), uint32_t(p.size()), wanted);
    EXPECT_EQ(piece.rawData, c.rawData[i]) << "piece " << i;
    wanted -= uint32_t(p.size());
  }
  EXPECT_EQ(reader.Data(), c.data);
  EXPECT_EQ(reader.NeedsReset(), c.reset);
}

// Zeros behind a frame are padding; anything else there asks for a reset. The length byte C2
// counts as 2, its upper bits being dropped.
INSTANTIATE_TEST_SUITE_P(
    Cp2112, FrameReaderCases,
    ::testing::Values(FrameCase{"Whole", {":\x05hello" + Z(54)}, "hello", false, {true}},
                      FrameCase{"Empty", {":" + Z(60)}, "", false, {false}},
                      FrameCase{"EmptyThenGarbage", {":" + Z(30) + "x" + Z(29)}, "", true, {false}},
                      FrameCase{"GarbageAfterFrame", {":\x03" "abcx" + Z(55)}, "abc", true, {true}},
                      FrameCase{"NoFrameStart", {"#garbage" + Z(53)}, "", false, {true}},
                      FrameCase{"HighLengthBitsIgnored", {":\xC2" "ab" + Z(57)}, "ab", false, {true}},
                      FrameCase{"SplitFrame", {":", "\x05hel", "lo" + Z(53)}, "hello", false, {false, true, true}},
                      FrameCase{"TrailingPieceOfZeros", {":\x02ok", Z(57)}, "ok", false, {true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
