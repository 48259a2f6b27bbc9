#pragma once
#include "lists/VMostGlobalUserList.h"
#include "model/DeviceTextNotes.h"

#include <string>
#include <vector>

// What the user tree of the device-wide table does to the table, free of any widget, so that the
// tree binding and the picker share it and tests drive it directly.

// Columns of the user tree.
enum TUserColumn : int { ucPhone = 0, ucName = 1, ucCode = 2, ucPrefix = 3, ucCallPulse = 4 };
inline constexpr int UserColumnCount = 5;
// Editor length limit of a text column; 0 for the call-pulse column (a drop-down list).
int UserColumnMaxLength(int column);

// Text cut to maxLength (names and message prefixes are held as typed, as a file's are; the device
// sends a prefix through its own alphabet). changed tells whether it was cut.
std::string FilterUserText(const std::string& text, int maxLength, bool& changed);
// The digits of the first maxLength characters.
std::string FilterCodeDigits(const std::string& text, int maxLength, bool& changed);
// An access code holds digits only: a text with anything else is refused whole, never taken without it.
bool HoldsOnlyDigits(const std::string& text);

// How a cell's text looks while it is typed.
enum class TCellMark { Normal, Changed, Error }; // Changed paints blue, Error red
// The editor's mark for text typed into a text column (not the code column: see SetEditedCode).
TCellMark TypedTextMark(int column, const std::string& text);
// A text typed in a user-table cell (an interface text) as the device holds it (kDeviceCodePage,
// whatever the interface's): a letter the device lacks becomes its plain letter and sets replaced; a
// character without one sets refused (the cell keeps what it held).
std::string TypedDeviceText(const std::string& typed, bool& replaced, bool& refused);
// Tells the user that a typed text holds a character the device has none for and was not taken; one
// taken with plain letters is told by ReportFoldedDeviceText.
void ReportRefusedDeviceText(const std::string& typed);
// Tells the user that a code typed with other characters than digits was not taken.
void ReportRefusedDigits(const std::string& typed);
// The mark a stored cell is painted with.
TCellMark StoredCellMark(const TMostGlobalUser& user, int column);

// Cell text and edit rule of a column.
std::string UserCellText(const TMostGlobalUser& user, int column);
// Stores an edited cell in the user's current field. The call-pulse column takes only its list
// items (anything else leaves the field and gives false); the phone column takes only a number that
// can be coded whole, else the user's accepted number.
bool SetUserCell(TMostGlobalUser& user, int column, const std::string& text);

// The code being typed for user `edited`: its code becomes the filtered text, every other user's code
// its accepted one, and any user whose code then equals one already settled (the edited user's
// first) moves on to NextUserCode. True when the filter changed the text or a code had to move.
bool SetEditedCode(std::vector<TMostGlobalUser>& users, int edited, const std::string& text);

// Appends a user the way the Add button does; its index.
int AddTreeUser(VMostGlobalUserList& table);

// Marks every selected user deleted, the last first (each deletion renumbers only higher members).
// The number of users marked.
int DeleteSelectedUsers(VMostGlobalUserList& table, const std::vector<bool>& selected);
// The question before removing count users: "ReallyDeleteUsers_<count>" of "Texts" when the
// language has it, else "ReallyDeleteUsers" with the count.
std::string ReallyDeleteUsersText(int count);

// Whether Up (Down) has anything to move: a selected row below (above) an unselected one.
bool CanMoveUsersUp(const std::vector<bool>& selected);
bool CanMoveUsersDown(const std::vector<bool>& selected);
// Moves every block of selected users one place up (down). The users take their texts, call pulse
// and rights (with their accepted copies) along; every member list of every subset follows them,
// and owners whose lists changed are told. selected and focused follow the moved users.
// False when nothing moved.
bool MoveUsersUp(VMostGlobalUserList& table, std::vector<bool>& selected, int& focused);
bool MoveUsersDown(VMostGlobalUserList& table, std::vector<bool>& selected, int& focused);

// Rights of one user: child < 0 stands for the whole group.
struct TRightsState {
  uint8_t Any = 0; // OR of the bytes
  uint8_t All = 0; // AND of the bytes
  bool Empty = true;
};
TRightsState GetRightsState(const TMostGlobalUser& user, int group, int child);
// What a click on a right's (group's) bit sets: on when the right, or some right of the group, lacks it.
bool RightsClickState(const TMostGlobalUser& user, int group, int child, int bit);
// Sets or clears the bit on one right or on every right of the group; true when a byte changed.
bool SetRight(TMostGlobalUser& user, int group, int child, int bit, bool on);
// Text of a rights-tree row; itemName is the page's name of the digital or analog input the row stands
// for (empty: the row goes by its number).
std::string RightsRowText(int group, int child, const std::string& itemName);

// A chosen user in the picker: the name, else "(" phone ")", else "[U<index>]".
std::string PickedUserText(const TMostGlobalUser& user, int index);
// The hint of a chosen user, one "header: value" line per value, CR LF between lines. headers holds
// the all-users list's column captions; the call pulse shows only with a fifth column.
std::string PickedUserHint(const TMostGlobalUser& user, const std::vector<std::string>& headers);
