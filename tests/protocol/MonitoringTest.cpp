/*
 * Checks how monitored values are read from reply bytes, how a change of an output waits to be
 * sent, and how a device's description is turned into a list of monitoring groups. Values are
 * tested alone: Decode() takes bytes from a shared position and moves it on, so that several
 * values can be read from one reply in turn. Descriptions are put together by DescriptionBuilder
 * and parsed without an engine, and complaints are read back from the collected debug notes.
 */
#include "protocol/KxMonitoring.h"
#include "support/DebugNoteCounter.h"
#include "tools/devsim/DeviceSim.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// The case holds a factory rather than a value, because the test parameters are copied and a
// unique_ptr cannot be; each test thus decodes into a fresh object. The texts are compared even
// when Decode() returns false, and then show the value's defaults.
struct DecodeCase {
  const char* name;
  std::function<std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3>()> make;
  Bytes data;
  size_t endPos;
  bool changed;
  std::string text;
  std::string aux;
};

class ValueDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ValueDecode, ReadsEncodingAndAdvances)
{
  const DecodeCase& c = GetParam();
  auto v = c.make();
  size_t pos = 0;
  // A true result does not prove that data was read: a missing read-only byte and a short double
  // word both return true and show a default. The end position differs as well: a short word stays
  // at 0, while a short length-prefixed text moves to the end of the data.
  EXPECT_EQ(v->Decode(pos, c.data), c.changed);
  EXPECT_EQ(pos, c.endPos);
  EXPECT_EQ(v->GetText(), c.text);
  EXPECT_EQ(v->GetAuxText(), c.aux);
}

template <class T> std::function<std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3>()> MakeValue()
{
  return [] { return std::make_unique<T>(); };
}

// The text is captured by value, so the factory can outlive this call.
std::function<std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3>()> MakeWord(std::string text)
{
  return [text] { return std::make_unique<TKxUniversal_Monitoring_Word>(text); };
}

// Numbers come low byte first: 0x34, 0x12 is 0x1234, shown as 4660. For "%d 5" the raw 10 loses
// the offset 5 and gains the default base 1, which gives 6. The words 0x7FFF and 0x8000 are shown
// as Inf and ?, not as numbers. A zero-ended text also consumes its zero, so OK ends at position
// 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueDecode,
    ::testing::Values(
        DecodeCase{"din_on", MakeValue<TKxUniversal_Monitoring_DIn>(), {0x03}, 1, true, "1", ""},
        DecodeCase{"din_empty", MakeValue<TKxUniversal_Monitoring_DIn>(), {}, 0, false, "0", ""},
        DecodeCase{"din_second", [] { return std::make_unique<TKxUniversal_Monitoring_DIn>(2); }, {0x02}, 1, true,
                   "0", "1"},
        DecodeCase{"dout_pulse", MakeValue<TKxUniversal_Monitoring_DOut>(), {0x03}, 1, true, "P", "1"},
        DecodeCase{"word_plain", MakeWord("%d,0,1,0"), {0x34, 0x12}, 2, true, "4660", ""},
        DecodeCase{"word_short", MakeWord("%d"), {0x34}, 0, false, "1", ""},
        DecodeCase{"word_offset_only", MakeWord("%d 5"), {10, 0}, 2, true, "6", ""}, // base defaults to 1
        DecodeCase{"word_scaled", MakeWord("\"%.1d V\" 100 10 0"), {123, 0}, 2, true, "23.0 V", ""},
        DecodeCase{"word_inf", MakeWord("\"%d A\""), {0xFF, 0x7F}, 2, true, "Inf A", ""},
        DecodeCase{"word_unknown", MakeWord("%d"), {0x00, 0x80}, 2, true, "?", ""},
        DecodeCase{"word_no_placeholder", MakeWord("plain"), {5, 0}, 2, true, "plain", ""},
        DecodeCase{"word_four_decimals", MakeWord("%.4d,0,1,0"), {7, 0}, 2, true, "7d", ""},
        DecodeCase{"ain_state", MakeValue<TKxUniversal_Monitoring_AInState>(), {0xFE}, 1, true, "M", ""},
        DecodeCase{"stringz", MakeValue<TKxUniversal_Monitoring_StringZ>(), {'O', 'K', 0, 9}, 3, true, "OK", ""},
        DecodeCase{"stringz_open", MakeValue<TKxUniversal_Monitoring_StringZ>(), {'O', 'K'}, 0, false, "", ""},
        DecodeCase{"pstring", MakeValue<TKxUniversal_Monitoring_PString>(), {2, 'a', 'b', 7}, 3, true, "ab", ""},
        DecodeCase{"pstring_short", MakeValue<TKxUniversal_Monitoring_PString>(), {5, 'a'}, 2, false, "", ""},
        DecodeCase{"dword", MakeValue<TKxUniversal_Monitoring_DWORD>(), {0x10, 0x27, 0, 0}, 4, true, "10000", ""},
        DecodeCase{"dword_short", MakeValue<TKxUniversal_Monitoring_DWORD>(), {1, 2}, 2, true, "123456789", ""},
        DecodeCase{"robyte", MakeValue<TKxUniversal_Monitoring_ROByte>(), {0x2A}, 1, true, "2A", ""},
        DecodeCase{"robyte_missing", MakeValue<TKxUniversal_Monitoring_ROByte>(), {}, 0, true, "7B", ""},
        DecodeCase{"ain", MakeValue<TKxUniversal_Monitoring_AIn>(), {1, 0x10, 0, 1, 'x', 2, 'u', 'v'}, 8, true, "uv", "x"},
        DecodeCase{"ain_invalid", MakeValue<TKxUniversal_Monitoring_AIn>(), {0, 0x10, 0, 1, 'x', 0}, 6, true, "!", "!"},
        DecodeCase{"aout", MakeValue<TKxUniversal_Monitoring_AOut>(), {0x00, 0x08}, 2, true, "50 %", "2.50 V"},
        DecodeCase{"aout_short", MakeValue<TKxUniversal_Monitoring_AOut>(), {1}, 1, false, "0 %", "0.00 V"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Values, OutputSetOnlyWhenItChangesSomething)
{
  TKxUniversal_Monitoring_DOut out;
  size_t pos = 0;
  out.Decode(pos, {0x01});
  out.SetOutput(true);
  EXPECT_FALSE(out.HasPendingSet());
  out.SetOutput(false);
  EXPECT_TRUE(out.HasPendingSet());
  EXPECT_EQ(out.GetSetData(), Bytes{0});
  // While the set is pending a reply does not overwrite the request.
  pos = 0;
  out.Decode(pos, {0x01});
  EXPECT_FALSE(out.Requested);
  // Taking the pending set clears it, so the same change is handed over once.
  EXPECT_TRUE(out.TakePendingSet());
  EXPECT_FALSE(out.HasPendingSet());
  out.Pulse();
  EXPECT_EQ(out.GetSetData(), Bytes{2});

  TKxUniversal_Monitoring_AOut aout;
  aout.SetOutput(0);
  EXPECT_FALSE(aout.PendingSet);
  aout.SetOutput(-2);
  // The 16-bit value goes out low byte first: -2 is 0xFFFE, sent as FE FF.
  EXPECT_EQ(aout.GetSetData(), (Bytes{0xFE, 0xFF}));
}

TEST(Values, SetDataOfTexts)
{
  TKxUniversal_Monitoring_PString p;
  p.Text = std::string(300, 'z');
  const Bytes set = p.GetSetData();
  // The 300 characters are cut to 254, which with the length byte in front makes 255 bytes.
  EXPECT_EQ(set.size(), 255u);
  EXPECT_EQ(set[0], 254);
  TKxUniversal_Monitoring_StringZ z;
  z.Text = "ab";
  EXPECT_EQ(z.GetSetData(), (Bytes{'a', 'b', 0}));
}

TEST(Description, BuildsGroupsWithShiftingDependencies)
{
  kxtest::DebugNoteCounter notes;
  const Bytes desc = devsim::DescriptionBuilder()
                         .record(1, 0, 20, 0x0000)
                         .record(2, 3, 3, 0x1000, {10, 20})
                         .record(7, 0, 1, 0x2001, {}, "%.1d 0 1 0")
                         .record(9, 0, 1, 0xFF00)
                         .record(9, 1, 1, 0xFF01)
                         .build();
  KxMonitoringList groups;
  KxSystemValueRefs sys{};
  ParseKx3Description(nullptr, desc, groups, sys);
  // The record counts add up: 20 + 3 + 1 + 1 + 1 = 26.
  ASSERT_EQ(groups.size(), 26u);
  auto* g = static_cast<TKX6v3_Monitoring*>(groups[20].get());
  EXPECT_EQ(g->Name, "1000 3");
  EXPECT_EQ(g->Kind, 2);
  for (int k = 0; k < 3; ++k) {
    // A record lists the dependencies of its first group, and each further group moves them on by
    // one: group 20 depends on 10 and 20, group 22 on 12 and 22.
    const auto& deps = groups[size_t(20 + k)]->Dependencies;
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0], groups[size_t(10 + k)].get());
    EXPECT_EQ(deps[1], groups[size_t(20 + k)].get());
  }
  auto* word = dynamic_cast<TKxUniversal_Monitoring_Word*>(groups[23]->Value.get());
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->Format, "%1");
  EXPECT_EQ(word->Decimals, 1);
  EXPECT_EQ(sys[0], groups[24].get());
  EXPECT_EQ(sys[1], groups[25].get());
  EXPECT_EQ(sys[2], nullptr);
  // The groups are destroyed before the notes are checked, so that notes made on the way out count
  // too. The pointers in sys point into this list and must not be used afterwards.
  groups.clear();
  // Only the groups' own notes (no engine): no parse complaint.
  for (const auto& n : notes.notes) EXPECT_EQ(n, "kxuni nesmi byt nil");
}

TEST(Description, FaultsGiveNotesAndKeepWhatWasBuilt)
{
  kxtest::DebugNoteCounter notes;
  KxMonitoringList groups;
  KxSystemValueRefs sys{};
  // Dependency beyond the list, an unknown code, and one group fewer than announced.
  const Bytes desc = devsim::DescriptionBuilder().record(1, 0, 1, 0x1000, {5}).record(1, 1, 1, 0x5000).build(3);
  ParseKx3Description(nullptr, desc, groups, sys);
  ASSERT_EQ(groups.size(), 3u);
  // A dependency that cannot be resolved stays in the list as null, and a group of unknown type
  // stays without a Value, so users of the list have to expect both.
  EXPECT_EQ(groups[0]->Dependencies, std::vector<TKxUniversal_Monitoring*>{nullptr});
  EXPECT_EQ(groups[1]->Value, nullptr);
  const auto has = [&](const std::string& t) {
    return std::find(notes.notes.begin(), notes.notes.end(), t) != notes.notes.end();
  };
  EXPECT_TRUE(has("Zavislosti ukazuji za roh"));
  EXPECT_TRUE(has("Neznamy typ v monitoringu: 5000"));
  EXPECT_TRUE(has("chyba interpretace kx_MonInfo"));

  // A format version other than 0 builds nothing; a cut record is reported.
  ParseKx3Description(nullptr, devsim::DescriptionBuilder(1).record(1, 0, 1, 0).build(), groups, sys);
  EXPECT_TRUE(groups.empty());
  // The same complaint was already noted above; without clearing, the check for the cut record
  // would pass on the old note.
  notes.notes.clear();
  Bytes cut = devsim::DescriptionBuilder().record(1, 0, 2, 0x1000, {0, 1}).build();
  cut.resize(cut.size() - 1);
  ParseKx3Description(nullptr, cut, groups, sys);
  EXPECT_TRUE(has("chyba interpretace kx_MonInfo"));
}

TEST(Description, IdIsSixteenBitSumInHex)
{
  EXPECT_EQ(Kx3DescriptionId({0x00, 0x00, 0x00, 0x01, 0xFF}), "0100");
  // These 65534 ones add up to 0xFFFE, which still fits into 16 bits, so XXXX does not come from
  // an overflowing sum.
  EXPECT_EQ(Kx3DescriptionId(Bytes(0xFFFE, 1)), "XXXX");
}

} // namespace
