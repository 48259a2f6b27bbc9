#pragma once
#include <string>

// What the tree binding of the older devices' user table needs of the table: users in table order,
// four texts each (kind 0 name, 1 phone, 2 prefix, 3 code), pools reindexed after a change.
class IGlobalUserTable {
public:
  virtual ~IGlobalUserTable() = default;
  virtual int UserCount() const = 0;
  virtual std::string UserText(int user, int kind) const = 0;
  virtual void SetUserText(int user, int kind, const std::string& text) = 0;
  virtual void Reindex(int kind) = 0;
  // The table's ChildChanged.
  virtual void TableChanged() = 0;
  virtual bool AddUser() = 0;
  virtual bool DeleteUser(int index) = 0;
  virtual void RequestAccept() = 0;
  virtual void RequestRevert() = 0;
  // The revert of a cell edit of the tree: what other controls refused stays.
  virtual void RequestCellRevert() { RequestRevert(); }
};

// The columns of that tree: 0 name, 1 phone, 2 code, 3 prefix.
namespace globalusers {

// One byte per pool index, 255 ending the records.
inline constexpr int MaxUsers = 254;
inline constexpr int ColumnCount = 4;

// The text kind a column shows; -1 beyond the last column.
int ColumnKind(int column);
// The editor's length limit of a column.
int ColumnMaxLength(int column);
std::string CellText(const IGlobalUserTable& table, int user, int column);
// Stores an edited cell: the phone in the form its encoding gives back; then the kind is reindexed
// and the table told.
void NewText(IGlobalUserTable& table, int user, int column, const std::string& text);
// Adding is allowed only below the limit, whichever way it is asked for.
bool CanAddUser(const IGlobalUserTable& table);
bool AddUser(IGlobalUserTable& table);

} // namespace globalusers
