#pragma once
#include "modem/VZelDECTModemPerifRecord.h"

#include <array>
#include <cstddef>

// Holds a record's change announcements back while an update runs: each group changed meanwhile
// is told once, in group order, when the outermost update ends.
template <size_t Count>
class VZelGroupedChanges {
public:
  void Begin() { ++depth_; }
  // Ends an update; after the outermost one, Tell(group) runs for each group changed meanwhile.
  template <class Tell>
  void End(Tell&& tell)
  {
    if (depth_ == 0 || --depth_ > 0) return;
    for (size_t g = 0; g < Count; ++g)
      if (pending_[g]) {
        pending_[g] = false;
        tell(g);
      }
  }
  // Whether a change of the group is to be told now; inside an update it waits for the end.
  bool TellNow(size_t group)
  {
    if (depth_ == 0) return true;
    pending_[group] = true;
    return false;
  }

private:
  int depth_ = 0;
  std::array<bool, Count> pending_{};
};

// A record whose changes are told by group: Tell(group) runs at once, or once per group when the
// outermost BeginUpdate / EndUpdate bracket ends.
class VZelGroupedRecord : public VZelDECTModemPerifRecord {
public:
  static constexpr size_t kMaxGroups = 8;
  using VZelDECTModemPerifRecord::VZelDECTModemPerifRecord;
  void BeginUpdate() { changes_.Begin(); }
  void EndUpdate()
  {
    changes_.End([this](size_t g) { Tell(g); });
  }
  void Changed(size_t group)
  {
    if (changes_.TellNow(group)) Tell(group);
  }

protected:
  virtual void Tell(size_t group) = 0;

private:
  VZelGroupedChanges<kMaxGroups> changes_;
};

// Holds a record's change announcements back until the scope ends.
template <class Record>
class VZelRecordUpdate {
public:
  explicit VZelRecordUpdate(Record& record) : record_(record) { record_.BeginUpdate(); }
  ~VZelRecordUpdate() { record_.EndUpdate(); }
  VZelRecordUpdate(const VZelRecordUpdate&) = delete;
  VZelRecordUpdate& operator=(const VZelRecordUpdate&) = delete;

private:
  Record& record_;
};
