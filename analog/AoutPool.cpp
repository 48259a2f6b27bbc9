/*
 * Converts the state tables of analog outputs to and from the bytes of the device image, and owns
 * these tables together with the linear ones. Outputs register with the pool and work on tables
 * that stay in its ownership. Lists hands both kinds to the block that lays them out, states first
 * and linear tables second. Constraint, XML load and XML save calls on the pool are passed on to
 * the registered outputs.
 */
#include "analog/AoutPool.h"

#include "analog/VOneAnaOutput7.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingByte.h"

#include <algorithm>

// Walks the entries, each 3 bytes plus its name. At a missing byte it flags the fault and returns
// the least length the table can have, counting later entries with empty names. With 3 states, a
// first name of 2 characters and the second entry missing, that is 5 + 3 + 3 = 11.
int VAoutStates::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  Address = position;
  const int states = StateCount.GetImageValue();
  int length = 0;
  for (int i = 0; i < states; ++i) {
    const int later = 3 * (states - i - 1);
    for (int k = 0; k < 3; ++k) {
      if (!image.HasByte(source, position + length + k)) {
        image.FlagFault(missing);
        return length + 3 + later;
      }
    }
    const int l = image.GetByte(source, position + length + 2);
    for (int k = 1; k <= l; ++k) {
      if (!image.HasByte(source, position + length + 2 + k)) {
        image.FlagFault(missing);
        return length + 3 + l + later;
      }
    }
    length += 3 + l;
  }
  return length;
}

void VAoutStates::Read(VConfigByteArray& image, int& position)
{
  Address = position;
  const int states = StateCount.GetImageValue();
  Items.clear();
  for (int i = 0; i < states; ++i) {
    TAoutState state;
    state.Value = ainpool::ReadWord(image, position);
    position += 2;
    state.Name = ainpool::ReadName(image, position);
    Items.push_back(std::move(state));
  }
}

// Read takes the number of entries from the count byte, so a table that disagrees with it could
// not be read back.
bool VAoutStates::CountFits() const { return Items.size() == StateCount.GetValue(); }

int VAoutStates::Size() const
{
  int size = 0;
  for (const TAoutState& state : Items) size += 2 + ainpool::NameSize(state.Name);
  return size;
}

void VAoutStates::WriteBytes(VConfigByteArray& image, int position) const
{
  for (const TAoutState& state : Items) {
    ainpool::WriteWord(image, position, state.Value);
    position += 2;
    ainpool::WriteName(image, position, state.Name);
  }
}

// ---------------------------------------------------------------------------------------------

std::vector<ainpool::TableList> VMostGlobalAoutExtract2Eep::Lists() const
{
  std::vector<ainpool::TableList> lists(2);
  for (auto& t : Pool.StatesList()) lists[0].push_back(t.get());
  for (auto& t : Pool.LinearList()) lists[1].push_back(t.get());
  return lists;
}

VMostGlobalAoutExtract::VMostGlobalAoutExtract(VSetting* parent)
    : VSetting(parent), Eep(std::make_unique<VMostGlobalAoutExtract2Eep>(*this))
{
}

VMostGlobalAoutExtract::~VMostGlobalAoutExtract()
{
  // An output may outlive the pool; its destructor tests its pool pointer before unregistering.
  for (VOneAnaOutput7* output : Outputs_) output->PoolGone();
  Eep.reset();
  Linear.clear();
  States.clear();
}

VAoutStates& VMostGlobalAoutExtract::NewStates(VSettingByte& stateCount)
{
  // The index is the size before the insertion, so entry n gets index n. The returned reference
  // survives growth of the vector because the table is allocated separately.
  States.push_back(std::make_unique<VAoutStates>(int(States.size()), stateCount));
  States.back()->Items = {{"L1", 0}, {"L2", 4095}};
  return *States.back();
}

VAoutLinear& VMostGlobalAoutExtract::NewLinear()
{
  Linear.push_back(std::make_unique<VAoutLinear>(int(Linear.size())));
  Linear.back()->Items = {{0x8000, 0x8000}, {32767, 32767}};
  return *Linear.back();
}

void VMostGlobalAoutExtract::Unregister(VOneAnaOutput7* output)
{
  Outputs_.erase(std::remove(Outputs_.begin(), Outputs_.end(), output), Outputs_.end());
}

bool VMostGlobalAoutExtract::ApplyConstraint()
{
  for (VOneAnaOutput7* output : Outputs_) {
    output->ApplyKindConstraints();
    // Taken after the kind rules, since these can change the number of states.
    const size_t states = output->States.Items.size();
    if (output->StateCount.GetValue() != states) output->StateCount.LoadValue(uint8_t(states));
  }
  return false;
}

bool VMostGlobalAoutExtract::LoadFromXml()
{
  for (VOneAnaOutput7* output : Outputs_) output->LoadTablesFromXml();
  return true;
}

bool VMostGlobalAoutExtract::SaveToXml()
{
  for (VOneAnaOutput7* output : Outputs_) output->SaveTablesToXml();
  return true;
}
