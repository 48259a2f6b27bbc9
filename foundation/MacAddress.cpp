/*
 * Chooses one hardware address from adapter folders laid out as Linux does under /sys/class/net.
 * GetMacAddressFrom reads small one-line files for each adapter, drops those that are not wired
 * Ethernet or lack a usable address, sorts the rest by interface index and picks one.
 */
#include "foundation/MacAddress.h"
#include "platform/FilePath.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

namespace {

constexpr int kArphrdEther = 1; // /sys/class/net/<if>/type of Ethernet (and of wireless, told apart below)

QString ReadLine(const QString& path)
{
  QFile f(path);
  // An unreadable file gives an empty text, which toInt turns into 0, so an adapter without a
  // readable type is skipped.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readLine(256)).trimmed();
}

// "00:1a:2b:3c:4d:5e" to "001A2B3C4D5E"; empty unless six bytes, all but zero.
std::string HexOfAddress(const QString& text)
{
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 6) return {};
  std::string hex;
  bool allZero = true;
  for (const QString& p : parts) {
    bool ok = false;
    const uint v = p.toUInt(&ok, 16);
    // The length test refuses "5", which toUInt accepts, and so keeps the result at 12 digits.
    if (!ok || v > 0xFF || p.size() != 2) return {};
    allZero = allZero && v == 0;
    hex += p.toUpper().toStdString();
  }
  return allZero ? std::string() : hex;
}

bool IsVirtualPrefix(const std::string& hex)
{
  for (const char* prefix : {"000272", "005056C000", "00FF", "080027", "0000000000"})
    if (hex.rfind(prefix, 0) == 0) return true;
  return false;
}

} // namespace

std::string GetMacAddressFrom(const std::string& netFolder)
{
  const QDir dir(platform::PathToQString(netFolder));
  struct Adapter {
    int index;
    std::string hex;
  };
  std::vector<Adapter> adapters;
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    const QString base = dir.filePath(name);
    if (ReadLine(base + "/type").toInt() != kArphrdEther) continue;
    if (QFileInfo::exists(base + "/wireless") || QFileInfo::exists(base + "/phy80211")) continue;
    const std::string hex = HexOfAddress(ReadLine(base + "/address"));
    if (hex.empty()) continue;
    adapters.push_back({ReadLine(base + "/ifindex").toInt(), hex});
  }
  std::stable_sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
  std::string result;
  // The last address without a virtual prefix wins. A virtual one is returned only when it comes
  // first and no other kind follows.
  for (const Adapter& a : adapters)
    if (result.empty() || !IsVirtualPrefix(a.hex)) result = a.hex;
  return result;
}

std::string GetMacAddress() { return GetMacAddressFrom("/sys/class/net"); }
