/*
 * Builds a fake network class directory, one folder per adapter, and checks which hardware address
 * is picked from it and in what form. The fixture's temporary directory gathers adapters during a
 * test, so each read sees those written before it.
 */
#include "foundation/MacAddress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MacAddressTest : public ::testing::Test {
protected:
  void Adapter(const char* name, int index, int type, const char* address, bool wireless = false)
  {
    const QString base = dir.path() + "/" + name;
    QDir().mkpath(base);
    if (wireless) QDir().mkpath(base + "/wireless");
    Write(base + "/ifindex", QByteArray::number(index));
    Write(base + "/type", QByteArray::number(type));
    Write(base + "/address", address);
  }
  static void Write(const QString& path, const QByteArray& text)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text + "\n");
  }
  std::string Read() { return GetMacAddressFrom(dir.path().toStdString()); }
  QTemporaryDir dir;
};

TEST_F(MacAddressTest, TakesEthernetAdaptersAndSkipsVirtualOnesAfterTheFirst)
{
  EXPECT_EQ(Read(), "");
  Adapter("lo", 1, 772, "00:00:00:00:00:00");
  Adapter("wlan0", 2, 1, "aa:bb:cc:dd:ee:01", true);
  // Neither adapter counts: one has a type other than 1 and an all-zero address, the other has a
  // wireless folder.
  EXPECT_EQ(Read(), "");
  Adapter("vboxnet0", 3, 1, "08:00:27:00:00:01");
  EXPECT_EQ(Read(), "080027000001"); // the first address counts even when virtual
  Adapter("eth0", 4, 1, "00:1a:2b:3c:4d:5e");
  EXPECT_EQ(Read(), "001A2B3C4D5E");
  Adapter("vmnet1", 5, 1, "00:50:56:c0:00:01");
  Adapter("dummy", 6, 1, "00:00:00:00:00:00");
  Adapter("broken", 7, 1, "zz:00");
  // The later virtual, all-zero and malformed addresses must not displace the one from eth0.
  EXPECT_EQ(Read(), "001A2B3C4D5E");
}

TEST(MacAddress, TheMachinesAddressIsTwelveHexDigitsOrNone)
{
  const std::string address = GetMacAddress();
  EXPECT_EQ(address, GetMacAddressFrom("/sys/class/net"));
  // A machine without a suitable adapter gives an empty string, so both outcomes pass.
  EXPECT_TRUE(address.empty() || (address.find_first_not_of("0123456789ABCDEF") == std::string::npos && address.size() == 12))
      << address;
}

} // namespace
