#pragma once
// A user table of a file names its users by ids, and every list refers to them by those ids: the
// table takes each user at the place its id gives, whatever order the file lists them in.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TUserPlaces {
  // For each place of the table, the user element (its ordinal among the file's users) that fills it.
  std::vector<int> Order;
  // The place of every id the file gave; the first user that gave an id holds it.
  std::map<int64_t, int> ById;
  // Ordinals of users whose id an earlier user gave already, and of those whose id lies beyond the
  // device's places.
  std::vector<int> Twice, Past;

  // The place of the user an id names; none for an id no user gave.
  std::optional<int> PlaceOf(int64_t id) const;
};

// ids: each user's id in file order; none where the file gave none that reads (the user then counts as
// named by its ordinal, as the tables were read before they kept ids, unless another user gives that id).
// Users take their places in the order of their ids, so a gap moves the later ones up; users beyond the
// places (ids from limit on) follow the others, and users no id names follow them.
TUserPlaces PlaceUsersById(const std::vector<std::optional<int64_t>>& ids, int64_t limit);

// A user's id as the file gives it: none when absent; an id that is no number from 0 on is told
// (lpValue at where) and counts as none.
std::optional<int64_t> LoadedUserId(bool given, const std::string& text, const std::string& where,
                                    const std::string& textUtf8);
// Tells the users placed otherwise than their ids say: a repeated id (lpTwice; the text is the user's
// ordinal, so the line names that user, not the first) and one beyond the device's places. where: each
// user's path of its id attribute.
void ReportUserPlaces(const TUserPlaces& places, const std::vector<std::string>& where,
                      const std::vector<std::string>& idUtf8);
