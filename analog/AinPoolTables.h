#pragma once
#include "model/VEepSetting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VConfigByteArray;

// Table addresses of 70000 and more mean "not placed"; a new table starts just above.
inline constexpr int AinNotPlaced = 70000;
// A name in the image: one length byte, at most this many bytes.
inline constexpr int AinMaxNameLength = 254;
// A count byte limits the points of a linear table.
inline constexpr int AinMaxPoints = 255;

// One point of a linear table: a converter count word and the user value it stands for.
struct TAinLinearPoint {
  uint16_t Orig = 0;
  uint16_t Fixed = 0;
  bool operator==(const TAinLinearPoint&) const = default;
};

// One table of a device-wide pool. Equal tables of one list share one copy in the image: SameAs is
// the index of the entry whose copy this table uses (its own index when it is written itself).
class VAinPoolTable {
public:
  VAinPoolTable(int index, int address) : Index(index), Address(address), SameAs(index) {}
  virtual ~VAinPoolTable() = default;
  VAinPoolTable(const VAinPoolTable&) = delete;
  VAinPoolTable& operator=(const VAinPoolTable&) = delete;

  bool IsPlaced() const { return Address < AinNotPlaced; }
  // Lays the table out at position (only advancing it when measuring); false when the table moved
  // since the measuring pass or its count disagrees with its count byte.
  bool Write(VConfigByteArray& image, int& position, bool measureOnly);
  // The table's length at position; an absent byte sets missing.
  virtual int Measure(VConfigByteArray& image, int position, int source, bool& missing) = 0;
  // Takes the table from the showing image at position and moves position past it.
  virtual void Read(VConfigByteArray& image, int& position) = 0;
  virtual void ClearItems() = 0;
  virtual bool SameItems(const VAinPoolTable& other) const = 0;

  const int Index;
  int Address;
  int SameAs;

protected:
  virtual bool CountFits() const = 0;
  virtual int Size() const = 0;
  virtual void WriteBytes(VConfigByteArray& image, int position) const = 0;
};

// A pool table holding its items.
template <class Item> class VAinPoolTableOf : public VAinPoolTable {
public:
  using VAinPoolTable::VAinPoolTable;
  void ClearItems() override { Items.clear(); }
  bool SameItems(const VAinPoolTable& other) const override
  {
    return Items == static_cast<const VAinPoolTableOf&>(other).Items;
  }
  std::vector<Item> Items;
};

// The linear conversion table of an input or output: a count byte, then per point Orig and Fixed,
// each low byte first.
class VAinLinear : public VAinPoolTableOf<TAinLinearPoint> {
public:
  explicit VAinLinear(int index) : VAinPoolTableOf(index, AinNotPlaced + 1) {}
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  void Read(VConfigByteArray& image, int& position) override;

protected:
  bool CountFits() const override { return Items.size() <= AinMaxPoints; }
  int Size() const override { return 1 + 4 * int(Items.size()); }
  void WriteBytes(VConfigByteArray& image, int position) const override;
};
using VAoutLinear = VAinLinear;

// The shared part of both pools' layout. Lists are laid out in the given order, each table in
// entry order; a table equal to an earlier one of its list points at that copy.
namespace ainpool {

// What an analog channel's name may hold.
inline constexpr const char* NameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

using TableList = std::vector<VAinPoolTable*>;

bool WriteLists(const std::vector<TableList>& lists, VConfigByteArray& image, int& position, bool measureOnly);
// Which placed tables of the first list must not start before the current position: only the
// first one (input pool) or every one (output pool).
enum class EarlyCheck { FirstTable, EveryTable };
int MeasureLists(const std::vector<TableList>& lists, EarlyCheck check, VConfigByteArray& image, int position,
                 int source, bool& missing);
void ReadLists(const std::vector<TableList>& lists, VConfigByteArray& image, int& position);

// A name in the image: its length byte (cut to 254) and bytes.
void WriteName(VConfigByteArray& image, int& position, const std::string& name);
int NameSize(const std::string& name);
std::string ReadName(VConfigByteArray& image, int& position);
void WriteWord(VConfigByteArray& image, int position, uint16_t word);
uint16_t ReadWord(VConfigByteArray& image, int position);

// Records of inputs and outputs lie in number order, the array ending where a strings address is 0.
enum class RecordFound { Found, None, Absent };
// Skips the records of lower numbers from position (recordSize bytes each, every byte of a skipped
// record carrying the source bit); position is left on the record found or where the search stopped.
// None: the array ends first or another number stands there; Absent: a byte to skip is absent.
RecordFound FindRecord(const VConfigByteArray& image, int& position, int source, int number, int recordSize);

// The table layout node a pool appends to the device's layout: it writes, measures and reads the
// whole block of tables.
class VPoolBlock2Eep : public VEepSetting {
public:
  explicit VPoolBlock2Eep(EarlyCheck check) : Check(check) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  // The pool's lists in image order.
  virtual std::vector<TableList> Lists() const = 0;

private:
  EarlyCheck Check;
};

} // namespace ainpool
