#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_fixtures.h"
#include "logs/line_numbers.h"
#include "logs/log_filter.h"
#include "logs/log_follow.h"
#include "logs/log_index.h"

namespace sorrel {
namespace {

using testing::TempFolder;

std::vector<std::string> lines_of(const LogIndex& index) {
  std::vector<std::string> lines;
  for (std::size_t line = 0; line < index.line_count(); ++line) lines.emplace_back(index.raw(line));
  return lines;
}

void append(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

const std::string HEAD = "03/14/24 09:00:00 [1](2) [Info] first\n";

// One followed file: what is written after the load, step by step, and what the index holds then.
TEST(FollowStep, AppendsWholeLinesAndWaitsForAPartialOne) {
  struct Step {
    const char* written;
    FollowStep::Kind kind;
    std::vector<std::string> lines;  // all lines after the step
  };
  const std::vector<std::string> first{"03/14/24 09:00:00 [1](2) [Info] first"};
  const Step steps[] = {
      {"", FollowStep::Kind::unchanged, first},
      {"03/14/24 09:00:01 [1](2) [Error] sec", FollowStep::Kind::unchanged, first},  // no line break yet
      {"ond\n   at X\r\n", FollowStep::Kind::grown, {first[0], "03/14/24 09:00:01 [1](2) [Error] second", "   at X"}},
      {"\n\n", FollowStep::Kind::grown, {first[0], "03/14/24 09:00:01 [1](2) [Error] second", "   at X"}},
      {"tail\r", FollowStep::Kind::unchanged, {first[0], "03/14/24 09:00:01 [1](2) [Error] second", "   at X"}},
      {"\nnext\n",
       FollowStep::Kind::grown,
       {first[0], "03/14/24 09:00:01 [1](2) [Error] second", "   at X", "tail", "next"}},
  };
  TempFolder folder;
  const auto file = folder.write("f.log", HEAD);
  auto index = LogIndex::load(file.string());
  for (const Step& step : steps) {
    append(file, step.written);
    const auto before = lines_of(*index);
    const FollowStep result = follow_step(file.string(), index);
    EXPECT_EQ(result.kind, step.kind) << step.written;
    if (result.kind == FollowStep::Kind::grown) {
      EXPECT_EQ(result.first_new_line, before.size());
      EXPECT_EQ(lines_of(*index), before) << "the earlier version stays as it was";
      index = result.index;
    }
    EXPECT_EQ(lines_of(*index), step.lines) << step.written;
  }
  EXPECT_EQ(index->level_counts()[static_cast<std::size_t>(LogLevel::error)], 1u);
  EXPECT_EQ(index->entry_count(), 2u);
  EXPECT_EQ(index->source_bytes(), std::filesystem::file_size(file));
}

TEST(FollowStep, ALoadedLastLineWithoutBreakIsReadAgainWhenCompleted) {
  TempFolder folder;
  const auto file = folder.write("f.log", HEAD + "03/14/24 09:00:01 [1](2) [Warn");
  const auto index = LogIndex::load(file.string());
  ASSERT_TRUE(index->ends_open());
  ASSERT_EQ(index->line_count(), 2u);
  EXPECT_EQ(index->entry_count(), 2u);  // the cut line already reads as a header, of level other
  append(file, "ing] slow\n");
  const FollowStep step = follow_step(file.string(), index);
  ASSERT_EQ(step.kind, FollowStep::Kind::grown);
  EXPECT_EQ(lines_of(*step.index),
            (std::vector<std::string>{HEAD.substr(0, HEAD.size() - 1), "03/14/24 09:00:01 [1](2) [Warning] slow"}));
  EXPECT_EQ(step.index->entry_count(), 2u);
  EXPECT_EQ(step.index->level_counts()[static_cast<std::size_t>(LogLevel::warning)], 1u);
  EXPECT_EQ(step.index->level_counts()[static_cast<std::size_t>(LogLevel::other)], 0u);
  EXPECT_FALSE(step.index->ends_open());
  EXPECT_EQ(lines_of(*index).back(), "03/14/24 09:00:01 [1](2) [Warn") << "the earlier version stays";
}

// Invalid bytes are dropped from the text but were read from the file: the follow goes on after
// them, not that many bytes early.
TEST(FollowStep, BytesDroppedFromTheTextStillCountAsRead) {
  TempFolder folder;
  const auto file = folder.write("f.log", HEAD + "bad \xFF\xFE bytes\n");
  const auto index = LogIndex::load(file.string());
  EXPECT_EQ(index->source_bytes(), std::filesystem::file_size(file));
  append(file, "03/14/24 09:00:02 [1](2) [Error] after\n");
  const FollowStep step = follow_step(file.string(), index);
  ASSERT_EQ(step.kind, FollowStep::Kind::grown);
  EXPECT_EQ(lines_of(*step.index), (std::vector<std::string>{HEAD.substr(0, HEAD.size() - 1), "bad  bytes",
                                                             "03/14/24 09:00:02 [1](2) [Error] after"}));
}

TEST(FollowStep, TruncatedReplacedOrMissingFiles) {
  struct Case {
    const char* name;
    std::string now;  // the file's content at the look; empty name part: removed
    bool removed;
    FollowStep::Kind kind;
  };
  const Case cases[] = {
      {"emptied (set aside and started again)", "", false, FollowStep::Kind::restart},
      {"shorter", HEAD.substr(0, 10), false, FollowStep::Kind::restart},
      {"replaced by a longer file", std::string(HEAD.size(), 'x') + "more\n", false, FollowStep::Kind::restart},
      {"removed", "", true, FollowStep::Kind::missing},
      {"same bytes, grown", HEAD + "more\n", false, FollowStep::Kind::grown},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto file = folder.write("f.log", HEAD);
    const auto index = LogIndex::load(file.string());
    if (c.removed) {
      std::filesystem::remove(file);
    } else {
      folder.write("f.log", c.now);
    }
    EXPECT_EQ(follow_step(file.string(), index).kind, c.kind) << c.name;
  }
}

TEST(FollowStep, AppendsInPlaceOnceThereIsRoom) {
  TempFolder folder;
  const auto file = folder.write("f.log", HEAD);
  auto index = LogIndex::load(file.string());
  append(file, "03/14/24 09:00:01 [1](2) [Info] a\n");
  const auto first = follow_step(file.string(), index).index;  // a one-line log's tables copy once, with room
  EXPECT_EQ(first->line_count(), 2u);
  append(file, "03/14/24 09:00:02 [1](2) [Info] b\n");
  const auto second = follow_step(file.string(), first).index;
  EXPECT_EQ(first->text().data(), second->text().data()) << "the second append shares the storage";
  EXPECT_EQ(first->line_count(), 2u);
  EXPECT_EQ(second->line_count(), 3u);
  // A version that is no longer the newest grows by a copy of its own, leaving the newer alone.
  const auto branch = first->appended("03/14/24 09:00:09 [1](2) [Info] other\n");
  EXPECT_EQ(lines_of(*second).back(), "03/14/24 09:00:02 [1](2) [Info] b");
  EXPECT_EQ(lines_of(*branch).back(), "03/14/24 09:00:09 [1](2) [Info] other");
  EXPECT_NE(branch->text().data(), second->text().data());
}

// The shown rows of a followed log grow in place when they can, and never change under a version
// someone still reads.
TEST(LineNumbersExtended, GrowsInPlaceOnlyWhereNoReaderIsDisturbed) {
  struct Case {
    const char* name;
    std::size_t keep;
    LineNumbers more;
    std::vector<std::uint32_t> expected;
    bool shares;
  };
  const Case cases[] = {
      {"new rows after all", 3, {7, 8}, {1, 2, 5, 7, 8}, true},
      {"the last entry again, grown", 2, {5, 6, 9}, {1, 2, 5, 6, 9}, true},
      {"the last entry again, now other rows", 2, {6, 9}, {1, 2, 6, 9}, false},
      {"the last entry dropped", 2, {}, {1, 2}, false},
      {"nothing new", 3, {}, {1, 2, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineNumbers shown;
    shown.reserve(64);
    for (const std::uint32_t line : {1, 2, 5}) shown.push_back(line);
    const LineNumbers grown = shown.extended(c.keep, c.more);
    EXPECT_EQ(grown, c.expected);
    EXPECT_EQ(grown.data() == shown.data(), c.shares);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{1, 2, 5})) << "the version on screen stays as it was";
    // Only the newest version grows in place: one that a newer grew past copies, leaving it alone.
    const LineNumbers branch = shown.extended(3, {4});
    EXPECT_EQ(branch.data() == shown.data(), !(c.shares && grown.size() > 3));
    EXPECT_EQ(branch, (std::vector<std::uint32_t>{1, 2, 5, 4}));
    EXPECT_EQ(grown, c.expected);
  }
  // Full storage: a copy, with room for the next ones.
  LineNumbers full{1, 2};
  const LineNumbers more = full.extended(2, LineNumbers{3});
  EXPECT_EQ(more, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(more.extended(3, LineNumbers{4}).data(), more.data());
}

TEST(FilterFrom, NewLinesDecideLikeAWholeFiltering) {
  // The keyword shows up only in a continuation line appended to the last entry read before.
  TempFolder folder;
  const auto file = folder.write("f.log", "lead\n" + HEAD + "03/14/24 09:00:01 [1](2) [Error] failed\n");
  const auto index = LogIndex::load(file.string());
  append(file, "   at Gateway.Call()\n03/14/24 09:00:02 [1](2) [Info] gateway up\n03/14/24 09:00:03 [1](2) [Info] x\n");
  const auto grown = follow_step(file.string(), index).index;
  ASSERT_EQ(grown->line_count(), 6u);
  for (const char* keyword : {"", "gateway", "lead", "nothing"}) {
    LogFilterSettings settings;
    settings.keyword = keyword;
    const auto old = filter_log(*index, settings);
    const std::size_t cut = first_line_of_unit_at(*grown, index->line_count() - 1);
    EXPECT_EQ(cut, 2u);
    std::vector<std::uint32_t> joined;
    for (const std::uint32_t line : old->lines)
      if (line < cut) joined.push_back(line);
    const auto added = filter_log_from(*grown, settings, cut);
    joined.insert(joined.end(), added->lines.begin(), added->lines.end());
    EXPECT_EQ(joined, filter_log(*grown, settings)->lines) << keyword;
  }
}

}  // namespace
}  // namespace sorrel
