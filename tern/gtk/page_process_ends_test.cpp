/*
 * Runs PageProcessEnds through scripted page lives and checks, after each end of the process,
 * whether the page is to be loaded again or which reason is given. The cases sit in one table;
 * each gets a fresh counter and is played step by step, with times passed in as plain numbers, so
 * no clock or web view is involved.
 */
#include "tern/gtk/page_process_ends.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tern::gtk {
namespace {

constexpr std::int64_t kSecond = 1'000'000;

// One step of a page's life: the page finished loading, or its process ended at `at_s` seconds
// and the page is loaded again (`reloads`) or, if not, for the reason `why_not`.
struct Step {
  // Only `ended` steps use the two fields below; `{Step::loaded}` leaves them at their defaults.
  enum { loaded, ended } what;
  std::int64_t at_s = 0;
  std::string why_not = {};  // empty: the page is loaded again
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(PageProcessEnds, LoadsAgainUnlessTheProcessKeepsEnding) {
  const std::string before_load_4 = "it keeps ending before the page has loaded (4 times in a row)";
  const std::string after_load_4 = "it keeps ending soon after the page has loaded (4 times within 60 s)";
  // The bounds are tested from both sides: three ends pass and a fourth is refused. An end exactly
  // 60 s old no longer counts: in the spread-out case the end at 61 drops those at 0 and 1, and
  // the one at 62 drops that at 2, leaving two.
  const Case cases[] = {
      {"a single end after the page has loaded", {{Step::loaded}, {Step::ended, 5}}},
      {"ends before the page has loaded, three in a row",
       {{Step::ended, 0}, {Step::ended, 0}, {Step::ended, 0}, {Step::loaded}}},
      {"a fourth end in a row before the page has loaded",
       {{Step::ended, 0}, {Step::ended, 0}, {Step::ended, 0}, {Step::ended, 0, before_load_4}}},
      {"a finished load starts the count before loading afresh",
       {{Step::ended, 0},
        {Step::ended, 0},
        {Step::ended, 0},
        {Step::loaded},
        {Step::ended, 1},
        {Step::ended, 1},
        {Step::ended, 1},
        {Step::loaded}}},
      {"a fourth end within a minute after the page has loaded",
       {{Step::loaded},
        {Step::ended, 1},
        {Step::loaded},
        {Step::ended, 2},
        {Step::loaded},
        {Step::ended, 3},
        {Step::loaded},
        {Step::ended, 4, after_load_4}}},
      {"ends after the page has loaded but far apart",
       {{Step::loaded},
        {Step::ended, 0},
        {Step::loaded},
        {Step::ended, 30},
        {Step::loaded},
        {Step::ended, 60},
        {Step::loaded},
        {Step::ended, 90},
        {Step::loaded},
        {Step::ended, 120},
        {Step::loaded},
        {Step::ended, 150}}},
      {"ends after loading that once came close together and then spread out",
       {{Step::loaded},
        {Step::ended, 0},
        {Step::loaded},
        {Step::ended, 1},
        {Step::loaded},
        {Step::ended, 2},
        {Step::loaded},
        {Step::ended, 61},
        {Step::loaded},
        {Step::ended, 62}}},
      {"ends before loading do not count among those after it",
       {{Step::loaded},
        {Step::ended, 1},
        {Step::ended, 1},
        {Step::loaded},
        {Step::ended, 2},
        {Step::ended, 2},
        {Step::loaded},
        {Step::ended, 3},
        {Step::ended, 3},
        {Step::loaded}}},
  };
  for (const auto& [name, steps] : cases) {
    PageProcessEnds ends;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const auto& step = steps[i];
      if (step.what == Step::loaded) {
        ends.page_loaded();
        continue;
      }
      // No reason and an empty `why_not` both read as "", so one comparison covers both outcomes.
      // `ended` changes the counts, so it must be called exactly once per step.
      EXPECT_EQ(ends.ended(step.at_s * kSecond).value_or(""), step.why_not) << name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace tern::gtk
