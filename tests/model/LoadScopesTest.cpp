// One collector carries what a load meets: its problems, which stop a write, and the program's own
// changes, which are only told. Scopes nest: each kind goes to the innermost scope that takes it, and
// the end of a scope puts back what it found.
#include "model/LoadChanges.h"
#include "model/VSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ProblemPlaces(const std::vector<TLoadProblem>& problems)
{
  std::vector<std::string> places;
  for (const TLoadProblem& p : problems) places.push_back(p.where);
  return places;
}

TEST(LoadScopes, ChangesAreToldApartFromTheProblemsThatStopAWrite)
{
  std::vector<TLoadProblem> problems;
  std::vector<std::string> changes;
  {
    LoadProblemScope problemScope(problems);
    LoadChangeScope changeScope(changes);
    ReportLoadProblem(TLoadProblem::lpValue, "a/b", "x");
    ReportLoadChange("texts replaced");
    ReportLoadChange("texts replaced");
    TellLoadChange("table 1", "table 1 replaced");
  }
  EXPECT_EQ(ProblemPlaces(problems), std::vector<std::string>{"a/b"});
  EXPECT_EQ(changes, (std::vector<std::string>{"texts replaced", "table 1 replaced"}));
  // With no scope open, neither goes anywhere.
  ReportLoadProblem(TLoadProblem::lpValue, "c", "x");
  ReportLoadChange("later");
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(changes.size(), 2u);
}

// A keyed line speaks by its last pass: replaced in its place, or withdrawn.
TEST(LoadScopes, AKeyedChangeIsReplacedOrWithdrawnByItsLastLine)
{
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> told;  // key (empty: none), line
    std::vector<std::string> lines;
  } cases[] = {
      {"replaced in place", {{"k1", "one"}, {"k2", "two"}, {"k1", "one again"}}, {"one again", "two"}},
      {"withdrawn", {{"k1", "one"}, {"k2", "two"}, {"k1", ""}}, {"two"}},
      {"withdrawn, then told anew", {{"k1", "one"}, {"k1", ""}, {"k2", "two"}, {"k1", "one"}}, {"two", "one"}},
      {"an empty line of no key told is nothing", {{"k1", ""}, {"", ""}}, {}},
      {"a line without a key told once", {{"", "same"}, {"k1", "keyed"}, {"", "same"}, {"", "keyed"}}, {"same", "keyed"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    {
      LoadChangeScope scope(lines);
      for (const auto& [key, line] : c.told) {
        if (key.empty()) ReportLoadChange(line);
        else TellLoadChange(key, line);
      }
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(LoadScopes, EachKindGoesToTheInnermostScopeThatTakesIt)
{
  std::vector<TLoadProblem> load, import;
  std::vector<std::string> changes, inner;
  {
    LoadProblemScope loadScope(load);
    LoadChangeScope changeScope(changes);
    {
      // An import within the load collects its own problems; the load's changes still reach the load.
      LoadProblemScope importScope(import);
      ReportLoadProblem(TLoadProblem::lpElement, "imported", {});
      ReportLoadChange("during the import");
    }
    ReportLoadProblem(TLoadProblem::lpElement, "loaded", {});
    {
      LoadChangeScope innerScope(inner);
      ReportLoadChange("inner");
      ReportLoadProblem(TLoadProblem::lpElement, "under the inner changes", {});
    }
    ReportLoadChange("after the inner");
  }
  EXPECT_EQ(ProblemPlaces(import), std::vector<std::string>{"imported"});
  EXPECT_EQ(ProblemPlaces(load), (std::vector<std::string>{"loaded", "under the inner changes"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"during the import", "after the inner"}));
  EXPECT_EQ(inner, std::vector<std::string>{"inner"});
}

// The source's values are noted only during its first reading; an origin scope within another keeps
// the outer one's reading going when it ends.
TEST(LoadScopes, OriginScopesNest)
{
  std::vector<std::string> changes;
  LoadChangeScope scope(changes);
  NoteLoadGiven("before", "0");
  {
    LoadOriginScope outer;
    {
      LoadOriginScope inner;
      NoteLoadGiven("inner", "1");
    }
    NoteLoadGiven("outer", "2");
    NoteLoadGiven("inner", "3");
  }
  NoteLoadGiven("after", "4");
  EXPECT_EQ(LoadGiven("before"), nullptr);
  EXPECT_EQ(LoadGiven("after"), nullptr);
  ASSERT_NE(LoadGiven("outer"), nullptr);
  EXPECT_EQ(*LoadGiven("outer"), "2");
  ASSERT_NE(LoadGiven("inner"), nullptr);
  EXPECT_EQ(*LoadGiven("inner"), "3");
  {
    // A load within the load notes and finds its own.
    std::vector<std::string> innerChanges;
    LoadChangeScope inner(innerChanges);
    EXPECT_EQ(LoadGiven("outer"), nullptr);
    LoadOriginScope origin;
    NoteLoadGiven("outer", "5");
    EXPECT_EQ(*LoadGiven("outer"), "5");
  }
  EXPECT_EQ(*LoadGiven("outer"), "2");
}

} // namespace
