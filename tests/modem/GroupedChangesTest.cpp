/*
 * Checks that change notices are held back during an update and given when it ends. The first test
 * drives the counter directly with three groups, and the second goes through a phonebook record
 * and its OnChange. Both also end an update that was never begun, which must not upset later
 * counting.
 */
#include "modem/VZelGroupedChanges.h"
#include "modem/VZelModemPerif_Phonebook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GroupedChanges, EachGroupIsToldOnceInOrderWhenTheOutermostUpdateEnds)
{
  VZelGroupedChanges<3> changes;
  std::vector<size_t> told;
  const auto tell = [&](size_t g) { told.push_back(g); };
  auto change = [&](size_t g) {
    if (changes.TellNow(g)) told.push_back(g);
  };
  change(1);
  EXPECT_EQ(told, (std::vector<size_t>{1})); // outside an update: at once
  told.clear();
  changes.Begin();
  changes.Begin();
  change(2);
  change(0);
  change(2);
  // Two updates were begun, so this end only closes the inner one.
  changes.End(tell);
  EXPECT_TRUE(told.empty());
  changes.End(tell);
  // Changes came as 2, 0, 2 but are told by group number, each once.
  EXPECT_EQ(told, (std::vector<size_t>{0, 2}));
  // An end without a begin holds nothing back afterwards.
  changes.End(tell);
  told.clear();
  change(1);
  EXPECT_EQ(told, (std::vector<size_t>{1}));
}

TEST(GroupedChanges, AnUnbalancedEndDoesNotSilenceTheNextUpdate)
{
  VZelModemPerifRecord_Phonebook record(nullptr);
  int told = 0;
  record.OnChange = [&] { ++told; };
  // With no update open, this must not push the depth below zero, or the next BeginUpdate would
  // fail to hold notices back.
  record.EndUpdate();
  record.BeginUpdate();
  record.Changed();
  EXPECT_EQ(told, 0); // held back until the update ends
  record.EndUpdate();
  EXPECT_EQ(told, 1);
}

} // namespace
