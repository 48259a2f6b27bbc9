/*
 * Checks the rules behind a list of probed ports: how port names sort, which row is picked as the
 * best result, when the whole search counts as finished, and which text and colour a cell shows.
 * All of them are plain functions called with literal rows, so no port or device takes part.
 * Picking and completion work on the same pairs of a state and a result number, while the cell
 * text has its own structure with flags.
 */
#include "protocol/KxAutodetectRows.h"
#include "protocol/KxDetect.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(AutodetectRows, PortsSortByTheirNumberAndEmptyNamesLast)
{
  // Numbers compare by value, so COM2 comes before COM10, and the device paths come ahead of the
  // COM names.
  std::vector<std::string> names{"", "COM10", "/dev/ttyS10", "COM2", "/dev/ttyUSB0", "COM1", "/dev/ttyS2"};
  std::stable_sort(names.begin(), names.end(), KxPortNameBefore);
  EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0", "COM1", "COM2", "COM10", ""}));
}

struct BestCase {
  const char* what;
  std::vector<KxAutodetectRowState> rows;
  // Index into rows of the expected choice, or -1 when no row qualifies.
  int best;
};

class AutodetectBest : public ::testing::TestWithParam<BestCase> {};

TEST_P(AutodetectBest, ChoosesByRank) { EXPECT_EQ(KxAutodetectBest(GetParam().rows), GetParam().best); }

INSTANTIATE_TEST_SUITE_P(
    Cases, AutodetectBest,
    ::testing::Values(
        BestCase{"higher protocol wins", {{ConnStateIdle, 3}, {ConnStateIdle, 5}, {ConnStateIdle, 4}}, 1},
        BestCase{"any device beats a modem", {{ConnStateIdle, kxModemConexant}, {ConnStateIdle, 2}}, 1},
        BestCase{"a modem only when no device answered",
                 {{ConnStateDisconnected, 0}, {ConnStateIdle, kxModemAgere}, {ConnStateIdle, kxModemGsm}}, 2},
        BestCase{"the first of equals", {{ConnStateIdle, 3}, {ConnStateIdle, 3}}, 0},
        BestCase{"only answering rows", {{kxRowPortInUse, 5}, {ConnStateDisconnected, 5}, {ConnStateIdle, 2}}, 2},
        BestCase{"nothing answered", {{ConnStateDisconnected, 0}, {kxRowPortInUse, 0}}, -1},
        BestCase{"an unknown result is never chosen", {{ConnStateIdle, 0x200}}, -1}),
    [](const auto& info) {
      // GoogleTest does not allow spaces in test names, so they become underscores; the texts must
      // stay unique after that.
      std::string n = info.param.what;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(AutodetectRows, CompleteOnceEveryRowHasFinished)
{
  // A disconnected row and one whose port is in use both count as finished; one still connecting
  // or working holds the whole search open.
  EXPECT_TRUE(KxAutodetectComplete({{ConnStateDisconnected, 0}, {ConnStateIdle, 3}, {kxRowPortInUse, 0}}));
  EXPECT_FALSE(KxAutodetectComplete({{ConnStateIdle, 3}, {ConnStateConnecting, 0}}));
  EXPECT_FALSE(KxAutodetectComplete({{ConnStateIdle, 3}, {ConnStateWorking, 0}}));
}

TEST(AutodetectRows, KindFromTheDriverName)
{
  // Known drivers match in either the upper or lower case used here, and a name without a text of
  // its own comes back as it is.
  EXPECT_EQ(KxPortKindText("SERIAL8250"), "Serial");
  EXPECT_EQ(KxPortKindText("FTDI_SIO"), "virt. FTDI");
  EXPECT_EQ(KxPortKindText("cp210x"), "virt. Cygnal");
  EXPECT_EQ(KxPortKindText("PL2303"), "PL2303");
  EXPECT_EQ(KxPortKindText(""), "");
}

struct DeviceTextCase {
  KxAutodetectCell cell;
  std::string text;
  KxAutodetectColour colour;
};

class AutodetectDeviceText : public ::testing::TestWithParam<DeviceTextCase> {};

TEST_P(AutodetectDeviceText, TextAndColour)
{
  // Returns the key in angle brackets and ignores the fallback argument, so the expected texts
  // tell translated entries from fixed ones such as "Winmodem".
  const auto keyOnly = [](const std::string& key, const std::string&) { return "<" + key + ">"; };
  EXPECT_EQ(KxAutodetectDeviceText(GetParam().cell, keyOnly), GetParam().text);
  EXPECT_EQ(KxAutodetectTextColour(GetParam().cell), GetParam().colour);
}

using C = KxAutodetectColour;
// With the same state 3, the last number picks the text: 4 gives "KXx v4.0", the modem constants
// give their names and 0x205 gives the internal error.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutodetectDeviceText,
    ::testing::Values(DeviceTextCase{{true, false, true, 5, 0}, "<PortInUse>", C::GreyText},
                      DeviceTextCase{{false, false, false, 2, 0}, "<Untested>", C::Black},
                      DeviceTextCase{{false, true, false, 2, 0}, "", C::Blue},
                      DeviceTextCase{{false, true, true, 2, 0}, "<Working>", C::Blue},
                      DeviceTextCase{{false, false, true, 1, 0}, "<NotFound>", C::GreyText},
                      DeviceTextCase{{false, false, true, 3, 4}, "KXx v4.0", C::WindowText},
                      DeviceTextCase{{false, false, true, 3, kxModemGsm}, "GSM Modem", C::WindowText},
                      DeviceTextCase{{false, false, true, 3, kxModemAgere}, "Winmodem", C::WindowText},
                      DeviceTextCase{{false, false, true, 3, kxModemConexant}, "Modem", C::WindowText},
                      DeviceTextCase{{false, false, true, 3, 0x205}, "[Internal error]", C::WindowText},
                      DeviceTextCase{{false, true, true, 4, 0}, "???", C::GreyText},
                      DeviceTextCase{{false, false, true, kxRowPortInUse, 0}, "<PortInUse>", C::GreyText}));

} // namespace
