/*
 * Places the analog tables in the configuration image and finds them again. Writing takes two
 * passes over the same lists: the measuring pass sets the addresses, and the real pass expects to
 * meet the same ones while it puts out the bytes, with equal tables of a list sharing one place.
 * For reading, MeasureLists follows the addresses already set to get the block's length, and
 * ReadLists fills the placed tables and empties the others.
 */
#include "analog/AinPoolTables.h"

#include "foundation/ZelUtils.h"
#include "model/VConfigByteArray.h"

#include <algorithm>

bool VAinPoolTable::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  bool ok = true;
  // A differing address means the layout moved since the measuring pass; the table is still
  // written at the new position and the failure is only returned.
  if (!measureOnly && Address != position) {
    DebugNote("driv to bylo na masazbox, ale ted se mi to nechce hledat");
    ok = false;
  }
  Address = position;
  if (!CountFits()) {
    DebugNote("tak to's posral...");
    ok = false;
  }
  if (!measureOnly) WriteBytes(image, position);
  position += Size();
  return ok;
}

int VAinLinear::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  Address = position;
  if (!image.HasByte(source, position)) {
    image.FlagFault(missing);
    return 0;
  }
  return 1 + 4 * image.GetByte(source, position);
}

void VAinLinear::Read(VConfigByteArray& image, int& position)
{
  Address = position;
  const int count = image.GetShowingByte(position++);
  Items.clear();
  for (int i = 0; i < count; ++i, position += 4)
    Items.push_back({ainpool::ReadWord(image, position), ainpool::ReadWord(image, position + 2)});
}

void VAinLinear::WriteBytes(VConfigByteArray& image, int position) const
{
  image.setShowingByte(position++, uint8_t(std::min<size_t>(Items.size(), AinMaxPoints)));
  for (const TAinLinearPoint& p : Items) {
    ainpool::WriteWord(image, position, p.Orig);
    ainpool::WriteWord(image, position + 2, p.Fixed);
    position += 4;
  }
}

namespace ainpool {

void WriteWord(VConfigByteArray& image, int position, uint16_t word)
{
  image.setShowingByte(position, uint8_t(word));
  image.setShowingByte(position + 1, uint8_t(word >> 8));
}

uint16_t ReadWord(VConfigByteArray& image, int position)
{
  return uint16_t(image.GetShowingByte(position) | image.GetShowingByte(position + 1) << 8);
}

// WriteName takes its length from here, so the size counted and the bytes written agree even for a
// name that is cut.
int NameSize(const std::string& name) { return 1 + std::min<int>(int(name.size()), AinMaxNameLength); }

void WriteName(VConfigByteArray& image, int& position, const std::string& name)
{
  const int length = NameSize(name) - 1;
  image.setShowingByte(position++, uint8_t(length));
  for (int i = 0; i < length; ++i) image.setShowingByte(position++, uint8_t(name[size_t(i)]));
}

std::string ReadName(VConfigByteArray& image, int& position)
{
  const int length = image.GetShowingByte(position++);
  std::string name;
  for (int i = 0; i < length; ++i) name.push_back(char(image.GetShowingByte(position++)));
  return name;
}

RecordFound FindRecord(const VConfigByteArray& image, int& position, int source, int number, int recordSize)
{
  int p = position;
  int c = image.GetByte(source, p);
  // Records must lie in rising order of number, as the search stops at the first one not below it;
  // a zero word ends the chain.
  while (c < number) {
    if (image.GetByte(source, p + 1) == 0 && image.GetByte(source, p + 2) == 0) break;
    // Probes the rest of this record and the three head bytes of the next before stepping there:
    // from 100 with records of 10 bytes, that is 103 to 112. On Absent, position stays unmoved.
    for (int a = p + 3; a <= p + recordSize + 2; ++a)
      if (!image.HasByte(source, a)) return RecordFound::Absent;
    p += recordSize;
    c = image.GetByte(source, p);
  }
  position = p;
  const int strings = image.GetByte(source, p + 1) | image.GetByte(source, p + 2) << 8;
  return (strings == 0 || c != number) ? RecordFound::None : RecordFound::Found;
}

bool WriteLists(const std::vector<TableList>& lists, VConfigByteArray& image, int& position, bool measureOnly)
{
  bool ok = true;
  for (const TableList& list : lists) {
    for (size_t i = 0; i < list.size(); ++i) {
      VAinPoolTable& table = *list[i];
      table.SameAs = int(i);
      // Searching from the front ends at the first equal table, which has a place of its own and
      // an address already set: for tables A, B, A, A, SameAs becomes 0, 1, 0, 0.
      for (size_t j = 0; j < i; ++j) {
        if (list[j]->SameItems(table)) {
          table.SameAs = int(j);
          break;
        }
      }
      // Write stands before "&& ok" so that one failed table does not keep the later ones from
      // being written and moving position.
      if (table.SameAs == int(i)) ok = table.Write(image, position, measureOnly) && ok;
      else table.Address = list[size_t(table.SameAs)]->Address;
    }
  }
  return ok;
}

int MeasureLists(const std::vector<TableList>& lists, EarlyCheck check, VConfigByteArray& image, int position,
                 int source, bool& missing)
{
  int cur = position, maxEnd = position, sum = 0;
  for (size_t l = 0; l < lists.size(); ++l) {
    bool first = true;
    for (VAinPoolTable* table : lists[l]) {
      if (!table->IsPlaced()) continue;
      const int address = table->Address;
      if (l == 0 && (first || check == EarlyCheck::EveryTable) && address < cur) DebugNote("proc se to ma preskocit??");
      first = false;
      if (address > cur && address > maxEnd) DebugNote("to bude nejakej pvufer");
      sum += address - cur;
      const int length = table->Measure(image, address, source, missing);
      sum += length;
      cur = address + length;
      if (missing) {
        DebugNote("casem tuto bude dobre...");
        return sum;
      }
      maxEnd = std::max(maxEnd, cur);
    }
    // The last table may be a shared one further back: with tables at 100 to 116 and 116 to 124
    // and a third again at 100, cur ends at 116, but the next list is expected at 124.
    cur = maxEnd;
  }
  return maxEnd - position;
}

void ReadLists(const std::vector<TableList>& lists, VConfigByteArray& image, int& position)
{
  for (const TableList& list : lists) {
    for (VAinPoolTable* table : list) {
      if (table->IsPlaced()) {
        position = table->Address;
        table->Read(image, position);
      } else {
        table->ClearItems();
      }
    }
  }
}

bool VPoolBlock2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  return WriteLists(Lists(), image, position, measureOnly);
}

int VPoolBlock2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  return MeasureLists(Lists(), Check, image, position, source, missing);
}

bool VPoolBlock2Eep::Read(VConfigByteArray& image, int& position, int)
{
  ReadLists(Lists(), image, position);
  // The block counts as changed even right after a read, and the result is false in every case.
  MarkChanged(true);
  return false;
}

} // namespace ainpool
