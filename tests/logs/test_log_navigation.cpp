/*
 * Checks what is worked out over the lines a filter leaves visible: the step to the next problem,
 * the row for a given time, and the counts per time bucket. Tests that need a log build a Shown,
 * which writes the text to a file, indexes it, filters it and keeps the result in lines. Row
 * numbers in the results count shown lines from 0, so the same entry can have another row under
 * other settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "log_fixtures.h"
#include "logs/log_filter.h"
#include "logs/log_index.h"
#include "logs/log_navigation.h"
#include "logs/log_timeline.h"
#include "support/problem_log.h"

namespace sorrel {
namespace {

using testing::PROBLEM_LOG;
using testing::TempFolder;

// A log and the lines shown under some filter settings.
struct Shown {
  // Declared before lines, so it is destroyed after them and the folder outlasts the members
  // loaded from it.
  TempFolder folder;
  ShownLogLines lines;
  Shown(const std::string& text, const LogFilterSettings& settings = {}) {
    const auto index = LogIndex::load(folder.write("n.log", text).string());
    // The selection is computed once from this same index, so a test that wants other settings
    // builds another Shown.
    lines = {index, std::make_shared<const LogSelection>(*filter_log(*index, settings))};
  }
};

TEST(FindProblem, StepsAndWrapsAmongShownLines) {
  const Shown shown(PROBLEM_LOG);
  struct Case {
    // Empty means no current line: the search then begins at the first row going forward, or at
    // the last going backward.
    std::optional<std::size_t> current;
    bool forward;
    // False stops at errors only, true at warnings as well.
    bool warnings;
    std::size_t row;
    bool wrapped;
  };
  // The log has errors at rows 2 and 6 and a warning at row 4. From 6 forward no error is left, so
  // the search comes round to 2 and reports wrapped. With no current line, going backward reaches
  // 6 without wrapping. Row 3 continues the error at 2 and is no stop of its own: from 4 backward
  // the step goes to 2.
  const Case cases[] = {
      {std::nullopt, true, false, 2, false},
      {std::nullopt, false, false, 6, false},
      {2, true, false, 6, false},
      {6, true, false, 2, true},
      {2, false, false, 6, true},
      {6, false, false, 2, false},
      {2, true, true, 4, false},
      {4, false, true, 2, false},
      {7, true, true, 2, true},
      {0, false, true, 6, true},
  };
  for (const Case& c : cases) {
    const auto step = find_problem(shown.lines, c.current, c.forward, c.warnings);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->row, c.row) << c.current.value_or(99) << (c.forward ? " forward" : " backward");
    EXPECT_EQ(step->wrapped, c.wrapped) << c.current.value_or(99) << (c.forward ? " forward" : " backward");
  }
}

TEST(FindProblem, FollowsTheFiltersAndSaysWhenThereIsNone) {
  LogFilterSettings no_errors;
  no_errors.levels = {true, true, true, true, false, true};
  const Shown filtered(PROBLEM_LOG, no_errors);
  // With errors hidden, a search for errors alone has no result, although the log itself contains
  // some.
  EXPECT_FALSE(find_problem(filtered.lines, std::nullopt, true, false));
  const auto warning = find_problem(filtered.lines, std::nullopt, true, true);
  ASSERT_TRUE(warning);
  EXPECT_EQ(filtered.lines.raw(warning->row), "03/14/24 09:00:02 [1](2) [Warning] c");
  // The only problem is the current line: coming round lands on it again.
  const auto again = find_problem(filtered.lines, warning->row, true, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->row, warning->row);
  EXPECT_TRUE(again->wrapped);
  // The temporary Shown lives until the end of the full expression, so its lines are still valid
  // during the call.
  EXPECT_FALSE(find_problem(Shown("").lines, std::nullopt, true, true));
}

TEST(GoToTime, FirstShownRowAtOrAfter) {
  const Shown shown(PROBLEM_LOG);
  struct Case {
    std::int64_t time;
    std::optional<std::size_t> row;
  };
  const std::int64_t nine = local_seconds(2024, 3, 14, 9, 0, 0);
  // At nine + 2 the answer is row 4, not 3, because row 3 is a continuation and counts with the
  // error at nine + 1.
  const Case cases[] = {
      {nine - 86400, 1},  // before the first line: the first dated row (leading lines count as earlier)
      {nine, 1},         {nine + 1, 2}, {nine + 2, 4}, {nine + 5, 7}, {nine + 6, std::nullopt},  // after the last line
  };
  for (const Case& c : cases) EXPECT_EQ(first_row_at_or_after(shown.lines, c.time), c.row) << c.time - nine;

  LogFilterSettings errors;
  errors.levels = {false, false, false, false, true, false};
  const Shown only_errors(PROBLEM_LOG, errors);  // rows: error b, its continuation, error e
  EXPECT_EQ(first_row_at_or_after(only_errors.lines, nine + 2), 2u);
  // Undated entries go with the dated one before them.
  const Shown undated(
      "03/14/24 09:00:00 [1](2) [Info] a\n13/45/24 09:00:00 [1](2) [Info] impossible\n"
      "03/14/24 09:00:09 [1](2) [Info] b\n");
  // Row 1 looks like a header but has no real date, so it counts as 09:00:00 like row 0, and the
  // search goes on to row 2.
  EXPECT_EQ(first_row_at_or_after(undated.lines, nine + 1), 2u);
}

TEST(HeaderForm, ReadsBackAsTheSameSeconds) {
  for (const auto& [text, seconds] : {std::pair{"03/14/24 09:05:07", local_seconds(2024, 3, 14, 9, 5, 7)},
                                      std::pair{"12/31/99 23:59:59", local_seconds(1999, 12, 31, 23, 59, 59)},
                                      std::pair{"02/29/00 00:00:00", local_seconds(2000, 2, 29, 0, 0, 0)}}) {
    // The year is written with two digits, so 1999 gives "99" and 2000 gives "00", and single
    // digits are padded, as in 09:05:07.
    EXPECT_EQ(header_form(seconds), text);
  }
}

TEST(Timeline, BucketLengthFollowsTheSpan) {
  struct Case {
    std::int64_t span;
    std::int64_t length;
  };
  // Each length covers the span in at most 120 buckets. Three hours are 10800 seconds, 90 per
  // bucket, which becomes 2 minutes; a day needs 720 and gets 15 minutes. A span of 0 still gets
  // 60, never a zero length.
  const Case cases[] = {{0, 60},          {30 * 60, 60},         {3 * 3600, 2 * 60},  {10 * 3600, 10 * 60},
                        {86400, 15 * 60}, {7 * 86400, 2 * 3600}, {60 * 86400, 86400}, {5 * 365 * 86400, 4 * 7 * 86400}};
  for (const Case& c : cases) EXPECT_EQ(timeline_bucket_seconds(c.span, 120), c.length) << c.span;
}

TEST(Timeline, BucketsAtTheEdgesOfADay) {
  // Two days, so buckets of 30 minutes at 120; midnight opens a bucket of its own.
  const std::string two_days =
      "leading\n"
      "03/13/24 23:59:59 [1](2) [Error] last second of the day\n"
      "   continuation\n"
      "03/14/24 00:00:00 [1](2) [Warning] first second of the next\n"
      "03/14/24 00:00:01 [1](2) [Info] just after\n"
      "13/45/24 00:00:01 [1](2) [Info] undated\n"
      "03/15/24 23:59:59 [1](2) [Info] end\n";
  const Shown shown(two_days);
  const auto timeline = compute_timeline(shown.lines, 120);
  ASSERT_TRUE(timeline);
  // From the first dated line to the last are 172800 seconds, 1440 for each of 120 buckets, which
  // is rounded up to 1800.
  EXPECT_EQ(timeline->bucket_seconds, 30 * 60);
  EXPECT_EQ(timeline->first_start, local_seconds(2024, 3, 13, 23, 30, 0));
  ASSERT_EQ(timeline->buckets.size(), 97u);  // 23:30 on the first day to 23:30 on the last
  // The line dated 13/45/24 is counted here and in no bucket. The leading line is not an entry, so
  // it does not count as undated.
  EXPECT_EQ(timeline->undated, 1u);
  const auto& before = timeline->buckets[0];
  EXPECT_EQ(before.counts[static_cast<std::size_t>(LogLevel::error)], 1u);
  EXPECT_EQ(before.total(), 1u);  // continuation lines are not counted
  EXPECT_EQ(before.first_row, 1u);
  const auto& midnight = timeline->buckets[1];
  EXPECT_EQ(timeline->bucket_start(1), local_seconds(2024, 3, 14, 0, 0, 0));
  EXPECT_EQ(midnight.counts[static_cast<std::size_t>(LogLevel::warning)], 1u);
  EXPECT_EQ(midnight.counts[static_cast<std::size_t>(LogLevel::info)], 1u);
  // Row 2 is the continuation of the error, so the first entry of this bucket is at row 3.
  EXPECT_EQ(midnight.first_row, 3u);
  EXPECT_EQ(timeline->buckets.back().total(), 1u);
  EXPECT_EQ(timeline->largest_total(), 2u);

  // The filters apply: with errors hidden the first bucket is the midnight one.
  LogFilterSettings no_errors;
  no_errors.levels = {true, true, true, true, false, true};
  const Shown filtered(two_days, no_errors);
  const auto without = compute_timeline(filtered.lines, 120);
  ASSERT_TRUE(without);
  // The start follows the first dated line still shown, so it moves from 23:30 to midnight. The
  // hidden error takes its continuation with it, which puts the warning at row 1.
  EXPECT_EQ(without->first_start, local_seconds(2024, 3, 14, 0, 0, 0));
  EXPECT_EQ(without->buckets.front().first_row, 1u);  // the leading line is row 0
}

TEST(Timeline, NothingDatedGivesNoBuckets) {
  const auto timeline = compute_timeline(Shown("just text\nmore\n").lines, 120);
  // A log without dates still gives a timeline, only one with no buckets, so callers must check
  // for that before using the first or last.
  ASSERT_TRUE(timeline);
  EXPECT_TRUE(timeline->buckets.empty());
  EXPECT_EQ(timeline->undated, 0u);
}

}  // namespace
}  // namespace sorrel
