// Which bytes a transfer skips: one rule for every engine that moves the configuration memory.
#include "protocol/Kx6v2.h"
#include "protocol/Kx6v3.h"
#include "protocol/Kx7v4.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One row: the status bits, both ranges with their request flags, and the position and debug notes
// that must result. A length is the end of its range, one past the last address, counted from 0.
struct SkipCase {
  const char* name;
  std::vector<uint8_t> masks; // status bits of addresses 0, 1, ...
  int lengthReading;
  bool reading;
  int lengthWriting;
  bool writing;
  int expected;
  std::vector<std::string> notes;
};

// A range stops the position even when its transfer was not requested: the byte at 3 in the
// unrequested read row still holds it there. The note depends on having moved, so the last row,
// held at 0, expects none.
const SkipCase kSkipCases[] = {
    {"read stops at a byte that needs reading", {0, 0, kxMaskNeedsRead, 0}, 4, true, 0, false, 2, {}},
    {"write stops at a byte that needs writing", {0, kxMaskNeedsWrite, 0}, 0, false, 3, true, 1, {}},
    {"write stops at a byte that needs reading", {0, kxMaskNeedsRead, 0}, 0, false, 3, true, 1, {}},
    {"read range then write range", {0, 0, 0, kxMaskNeedsWrite}, 2, true, 4, true, 3, {}},
    {"nothing needed: the end", {0, 0, 0}, 0, false, 3, true, 3, {}},
    {"moving through an unrequested read is noted once", {0, 0, 0, kxMaskNeedsRead}, 4, false, 0, false, 3,
     {"lengthReading ma byt 0"}},
    {"moving through an unrequested write is noted once", {0, 0, 0}, 0, false, 3, false, 3,
     {"lengthWriting ma byt 0"}},
    {"an unrequested range not moved through is not noted", {kxMaskNeedsRead, 0}, 2, false, 2, false, 0, {}},
};

// Declared without a body, so an engine added to the type list needs its own specialization. They
// differ because TKX7v4 takes a third constructor argument.
template <class Engine> std::unique_ptr<TKXImageEngine> Make();
template <> std::unique_ptr<TKXImageEngine> Make<TKX6v2>() { return std::make_unique<TKX6v2>(nullptr, nullptr); }
template <> std::unique_ptr<TKXImageEngine> Make<TKX6v3>() { return std::make_unique<TKX6v3>(nullptr, nullptr); }
template <> std::unique_ptr<TKXImageEngine> Make<TKX7v4>() { return std::make_unique<TKX7v4>(nullptr, nullptr, 5); }

template <class Engine> class ImageEngine : public ::testing::Test {};
using MemoryEngines = ::testing::Types<TKX6v2, TKX6v3, TKX7v4>;
TYPED_TEST_SUITE(ImageEngine, MemoryEngines);

TYPED_TEST(ImageEngine, TransferPositionSkipsBytesThatNeedNoTransfer)
{
  for (const SkipCase& c : kSkipCases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row, since the position is kept in the engine and would carry over
    // into the next row.
    std::unique_ptr<TKXImageEngine> e = Make<TypeParam>();
    const std::vector<uint8_t> masks = c.masks;
    // Addresses beyond the row's list answer 0, so nothing there asks for a transfer.
    e->OnGetActionMask = [masks](int a) { return a >= 0 && size_t(a) < masks.size() ? masks[size_t(a)] : uint8_t(0); };
    e->lengthReading = c.lengthReading;
    e->ReadRequest = c.reading;
    e->lengthWriting = c.lengthWriting;
    e->WriteRequest = c.writing;
    kxtest::DebugNoteCounter notes;
    EXPECT_EQ(e->GetTransferPosition(), c.expected);
    // The call also has to move the stored position, not just return the new one.
    EXPECT_EQ(e->TransferPosition, c.expected);
    EXPECT_EQ(notes.notes, c.notes);
  }
}

} // namespace
