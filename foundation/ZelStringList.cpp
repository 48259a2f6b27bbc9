/*
 * Releases the objects attached to list items and, on request, the items too.
 */
#include "foundation/ZelStringList.h"

void FreeListObjects(TZelStringList* List)
{
  if (!List) return;
  for (TZelStringItem& item : *List) item.Object.reset();
}

void ClearListObjects(TZelStringList* List)
{
  FreeListObjects(List);
  if (List) List->clear();
}
