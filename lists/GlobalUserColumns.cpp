/*
 * Maps the tree's columns to the table's text kinds and guards reading, editing and adding.
 * Columns and kinds differ in their last two places, so access to texts goes through ColumnKind.
 */
#include "lists/GlobalUserColumns.h"

#include "lists/VPhoneList.h"
#include "model/ValueCodings.h"

namespace globalusers {

int ColumnKind(int column)
{
  static const int kinds[ColumnCount] = {0, 1, 3, 2};
  return column >= 0 && column < ColumnCount ? kinds[column] : -1;
}

int ColumnMaxLength(int column)
{
  // Indexed by column, not by kind.
  static const int lengths[ColumnCount] = {100, 20, 20, 100};
  return column >= 0 && column < ColumnCount ? lengths[column] : 0;
}

std::string CellText(const IGlobalUserTable& table, int user, int column)
{
  const int kind = ColumnKind(column);
  if (kind < 0 || user < 0 || user >= table.UserCount()) return {};
  return table.UserText(user, kind);
}

void NewText(IGlobalUserTable& table, int user, int column, const std::string& text)
{
  const int kind = ColumnKind(column);
  if (kind < 0 || user < 0 || user >= table.UserCount()) return;
  if (kind == 1) {
    bool error = false;
    // Encoding and decoding again stores the number as the device would return it. An error leaves
    // before the reindexing and the change notice.
    const std::string entry = EncodePhoneListEntry(text, error);
    // Nothing of a number that cannot be coded is taken.
    if (error) return;
    table.SetUserText(user, kind, DecodeInvertedPhonePdu(entry));
  } else {
    table.SetUserText(user, kind, text);
  }
  table.Reindex(kind);
  table.TableChanged();
}

bool CanAddUser(const IGlobalUserTable& table) { return table.UserCount() < MaxUsers; }

bool AddUser(IGlobalUserTable& table)
{
  // At 254 users the table's own AddUser is not called.
  return CanAddUser(table) && table.AddUser();
}

} // namespace globalusers
