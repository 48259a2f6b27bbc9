/*
 * Turns the ids a file gives its users into places in the table. LoadedUserId reads one id,
 * PlaceUsersById orders the users and notes repeated and too large ids, and ReportUserPlaces tells
 * those afterwards, so placing itself reports nothing. PlaceOf then translates an id into a place.
 */
#include "lists/UserPlaces.h"

#include "model/VSetting.h"
#include "model/ValueCodings.h"

#include <algorithm>
#include <numeric>
#include <set>

std::optional<int> TUserPlaces::PlaceOf(int64_t id) const
{
  const auto it = ById.find(id);
  if (it == ById.end()) return std::nullopt;
  return it->second;
}

TUserPlaces PlaceUsersById(const std::vector<std::optional<int64_t>>& ids, int64_t limit)
{
  // A user without an id is named by its ordinal, unless another user gives that id: then nothing names
  // it and it follows the others.
  std::set<int64_t> given;
  for (const std::optional<int64_t>& id : ids)
    if (id) given.insert(*id);
  std::vector<std::optional<int64_t>> named(ids);
  // With ids {5, none, 5, 1} user 1 stays unnamed, because id 1 is given by user 3; Order becomes
  // {3, 0, 2, 1}.
  for (size_t k = 0; k < named.size(); ++k)
    if (!named[k] && !given.count(int64_t(k))) named[k] = int64_t(k);
  TUserPlaces places;
  places.Order.resize(ids.size());
  std::iota(places.Order.begin(), places.Order.end(), 0);
  // By id, the unnamed last; equal ids in file order.
  std::stable_sort(places.Order.begin(), places.Order.end(), [&named](int a, int b) {
    const std::optional<int64_t>& x = named[size_t(a)];
    const std::optional<int64_t>& y = named[size_t(b)];
    return x && (!y || *x < *y);
  });
  for (size_t place = 0; place < places.Order.size(); ++place) {
    const int k = places.Order[place];
    if (!named[size_t(k)]) continue;
    const int64_t id = *named[size_t(k)];
    if (id >= limit) places.Past.push_back(k);
    // emplace keeps the entry already there, so a repeated id still leads to the earliest user;
    // the later one has a place but no id that leads to it.
    if (!places.ById.emplace(id, int(place)).second) places.Twice.push_back(k);
  }
  std::sort(places.Twice.begin(), places.Twice.end());
  std::sort(places.Past.begin(), places.Past.end());
  return places;
}

std::optional<int64_t> LoadedUserId(bool given, const std::string& text, const std::string& where,
                                    const std::string& textUtf8)
{
  if (!given) return std::nullopt;
  // The default -1 sends unreadable text down the same path as a negative number.
  const int64_t id = WholeDecimalDef(text, -1);
  if (id >= 0) return id;
  ReportLoadProblem(TLoadProblem::lpValue, where, textUtf8);
  return std::nullopt;
}

void ReportUserPlaces(const TUserPlaces& places, const std::vector<std::string>& where,
                      const std::vector<std::string>& idUtf8)
{
  for (int k : places.Twice) ReportLoadProblem(TLoadProblem::lpTwice, where[size_t(k)], std::to_string(k));
  for (int k : places.Past)
    ReportLoadProblem(TLoadProblem::lpValue, where[size_t(k)], idUtf8[size_t(k)], TLoadProblem::lrPastPlaces);
}
