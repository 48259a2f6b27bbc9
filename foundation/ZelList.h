#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

class EListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A growable list of pointers that it does not own. Bad indexes, counts and capacities raise
// EListError through Error and leave the list unchanged.
class VZelList {
public:
  static constexpr int32_t MaxListSize = 0x7FFFFFF;

  VZelList() = default;
  virtual ~VZelList() = default;
  VZelList(const VZelList&) = delete;
  VZelList& operator=(const VZelList&) = delete;

  void* Get(int32_t Index) const;
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  int32_t Count() const { return count_; }
  int32_t GetCapacity() const { return static_cast<int32_t>(items_.size()); }
  void SetCapacity(int32_t N);
  void SetCount(int32_t N);
  // The slots 0 .. Count - 1, for sorting in place.
  void** Items() { return items_.data(); }

  // Capacity steps of 4 up to 8, of 16 up to 64, then a quarter.
  virtual void Grow();
  virtual void Clear();
  // Raises EListError with Format's "%d" filled with Index.
  virtual void Error(const char* Format, int32_t Index) const;

private:
  std::vector<void*> items_;
  int32_t count_ = 0;
};
