/*
 * Reads, measures and writes the zone boundaries and zone names of the analog inputs, and keeps
 * the pool that owns them together with the linear tables. Boundary and name tables carry no count
 * of their own: the input's level-count byte gives it, so that byte must be loaded before the
 * block is measured or read. A read fills the tables and lets the inputs note what they were
 * given; ApplyConstraint then runs the kind rules and brings the level counts back in line.
 */
#include "analog/AinPool.h"

#include "analog/VOneAnaInput7.h"
#include "foundation/ZelUtils.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingByte.h"

#include <algorithm>

int VAinLevels::Measure(VConfigByteArray&, int position, int, bool&)
{
  Address = position;
  const int count = LevelCount.GetImageValue();
  if (count > 4) DebugNote("to je mozna trochu neporadek");
  return 8 * count;
}

void VAinLevels::Read(VConfigByteArray& image, int& position)
{
  Address = position;
  const int count = LevelCount.GetImageValue();
  for (const TAinLevel& level : Items)
    if (level.EditMark != 0) DebugNote("To jeste bude mit dohru");
  // The fresh items also drop edit marks and pending values, so an unconfirmed dialog edit does
  // not outlive a read.
  Items.assign(size_t(count), TAinLevel{});
  for (TAinLevel& level : Items) {
    level.Level = ainpool::ReadWord(image, position);
    level.Hyst = ainpool::ReadWord(image, position + 2);
    level.DelayUp = ainpool::ReadWord(image, position + 4);
    level.DelayDown = ainpool::ReadWord(image, position + 6);
    position += 8;
  }
}

bool VAinLevels::CountFits() const { return Items.size() == LevelCount.GetValue(); }

void VAinLevels::WriteBytes(VConfigByteArray& image, int position) const
{
  for (const TAinLevel& level : Items) {
    ainpool::WriteWord(image, position, level.Level);
    ainpool::WriteWord(image, position + 2, level.Hyst);
    ainpool::WriteWord(image, position + 4, level.DelayUp);
    ainpool::WriteWord(image, position + 6, level.DelayDown);
    position += 8;
  }
}

int VAinStates::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  Address = position;
  const int names = LevelCount.GetImageValue() + 1;
  int length = 0;
  for (int i = 0; i < names; ++i) {
    // Each name after this one takes at least its length byte. With three names, the first "Low"
    // and the second announcing 5 bytes that are cut short, the result is 4 + 1 + 5 + 1 = 11.
    const int later = names - i - 1;
    if (!image.HasByte(source, position + length)) {
      image.FlagFault(missing);
      return length + later;
    }
    const int l = image.GetByte(source, position + length);
    for (int k = 1; k <= l; ++k) {
      if (!image.HasByte(source, position + length + k)) {
        image.FlagFault(missing);
        return length + 1 + l + later;
      }
    }
    length += 1 + l;
  }
  return length;
}

void VAinStates::Read(VConfigByteArray& image, int& position)
{
  Address = position;
  const int names = LevelCount.GetImageValue() + 1;
  Items.clear();
  for (int i = 0; i < names; ++i) Items.push_back(ainpool::ReadName(image, position));
}

bool VAinStates::CountFits() const { return Items.size() == size_t(LevelCount.GetValue()) + 1; }

int VAinStates::Size() const
{
  int size = 0;
  for (const std::string& name : Items) size += ainpool::NameSize(name);
  return size;
}

void VAinStates::WriteBytes(VConfigByteArray& image, int position) const
{
  for (const std::string& name : Items) ainpool::WriteName(image, position, name);
}

// ---------------------------------------------------------------------------------------------

bool VMostGlobalAinExtract2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  // The tables must be filled before the inputs take note of them, and the notes must be taken
  // before ApplyConstraint, which compares them with what the rules leave.
  const bool failed = VPoolBlock2Eep::Read(image, position, length);
  // The tables as the file or the device holds them, for the kind rules to tell what they change.
  for (VOneAnaInput7* input : Pool.Inputs()) input->NoteTableGiven();
  return failed;
}

std::vector<ainpool::TableList> VMostGlobalAinExtract2Eep::Lists() const
{
  // The list order is the order in the block: boundaries, then names, then linear points. Equal
  // tables are shared only within one list.
  std::vector<ainpool::TableList> lists(3);
  for (auto& t : Pool.LevelsList()) lists[0].push_back(t.get());
  for (auto& t : Pool.StatesList()) lists[1].push_back(t.get());
  for (auto& t : Pool.LinearList()) lists[2].push_back(t.get());
  return lists;
}

VMostGlobalAinExtract::VMostGlobalAinExtract(VSetting* parent)
    : VSetting(parent), Eep(std::make_unique<VMostGlobalAinExtract2Eep>(*this))
{
}

VMostGlobalAinExtract::~VMostGlobalAinExtract()
{
  // Inputs are layout nodes freed after the settings; they must not reach a pool that is gone.
  for (VOneAnaInput7* input : Inputs_) input->PoolGone();
  Eep.reset();
  Linear.clear();
  States.clear();
  Levels.clear();
}

// The index is the list size before the push, so an input's three tables get the same index only
// if the three New calls stay in step. The returned reference survives later growth because the
// vector holds pointers.
VAinLevels& VMostGlobalAinExtract::NewLevels(VSettingByte& levelCount)
{
  Levels.push_back(std::make_unique<VAinLevels>(int(Levels.size()), levelCount));
  return *Levels.back();
}

VAinStates& VMostGlobalAinExtract::NewStates(VSettingByte& levelCount)
{
  States.push_back(std::make_unique<VAinStates>(int(States.size()), levelCount));
  return *States.back();
}

VAinLinear& VMostGlobalAinExtract::NewLinear()
{
  Linear.push_back(std::make_unique<VAinLinear>(int(Linear.size())));
  return *Linear.back();
}

// The input's tables stay in their lists, so the indices of the other inputs hold. PoolGone must
// not lead here, as the destructor is looping over Inputs_ at that time.
void VMostGlobalAinExtract::Unregister(VOneAnaInput7* input)
{
  Inputs_.erase(std::remove(Inputs_.begin(), Inputs_.end(), input), Inputs_.end());
}

bool VMostGlobalAinExtract::ApplyConstraint()
{
  for (VOneAnaInput7* input : Inputs_) {
    input->ApplyKindConstraints();
    // The rules may resize the boundaries, and a stale count would make CountFits fail on writing.
    const size_t levels = input->Levels.Items.size();
    if (input->LevelCount.GetValue() != levels) input->LevelCount.LoadValue(uint8_t(levels));
  }
  return false;
}

bool VMostGlobalAinExtract::LoadFromXml()
{
  for (VOneAnaInput7* input : Inputs_) input->LoadTablesFromXml();
  return true;
}

bool VMostGlobalAinExtract::SaveToXml()
{
  for (VOneAnaInput7* input : Inputs_) input->SaveTablesToXml();
  return true;
}
