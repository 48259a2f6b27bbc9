#pragma once
#include <memory>
#include <string>
#include <vector>

// An object attached to a string-list item; the list owns it.
class TZelListObject {
public:
  virtual ~TZelListObject() = default;
};

struct TZelStringItem {
  std::string Text;
  std::unique_ptr<TZelListObject> Object;
};

using TZelStringList = std::vector<TZelStringItem>;

// Frees the attached objects; the texts stay. Nothing happens without a list.
void FreeListObjects(TZelStringList* List);
// Frees the attached objects and empties the list.
void ClearListObjects(TZelStringList* List);
