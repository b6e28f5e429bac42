// A log read from a stream (a bundle's entry inflating) is indexed exactly as the same bytes in a
// file, and no more than its budget is taken from the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "logs/log_index.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

// Hands out `bytes` in pieces of at most `piece`, then `zeros` zero bytes; counts what it gave.
struct StringStream {
  std::string bytes;
  std::size_t piece = 1 << 20;
  std::size_t zeros = 0;
  std::size_t given = 0;
  std::size_t fail_after = std::string::npos;
  std::size_t operator()(char* data, std::size_t size) {
    if (given >= fail_after) throw std::runtime_error("data error");
    const std::size_t total = bytes.size() + zeros;
    const std::size_t n = std::min({size, piece, total - given});
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = given + i;
      data[i] = at < bytes.size() ? bytes[at] : '\0';
    }
    given += n;
    return n;
  }
};

struct Shape {
  std::vector<std::string> raws;
  std::vector<int> levels;
  std::vector<std::int64_t> times;
  std::size_t leading = 0;
};

Shape shape_of(const LogIndex& index) {
  Shape shape;
  for (std::size_t i = 0; i < index.line_count(); ++i) {
    shape.raws.emplace_back(index.raw(i));
    shape.levels.push_back(static_cast<int>(index.level(i)) + (index.is_header(i) ? 16 : 0));
  }
  for (std::size_t e = 0; e < index.entry_count(); ++e) shape.times.push_back(index.entry_time(e));
  shape.leading = index.leading_line_count();
  return shape;
}

bool operator==(const Shape& a, const Shape& b) {
  return a.raws == b.raws && a.levels == b.levels && a.times == b.times && a.leading == b.leading;
}

std::string mixed_log(std::size_t entries) {
  std::string text =
      "\xEF\xBB\xBF"
      "leading line\r\n";
  const char* const levels[] = {"Info", "Warning", "Error", "Debug"};
  for (std::size_t i = 0; i < entries; ++i) {
    text += "03/14/24 09:" + std::to_string(10 + i % 50) + ":00 [1](2) [" + levels[i % 4] + "] entry " +
            std::to_string(i) + (i % 7 == 0 ? " caf\xC3\xA9\r\n" : "\n");
    if (i % 5 == 0) text += "   continuation \xFF bad byte\r";
    if (i % 11 == 0) text += "\r\n  \r\n";
  }
  return text + "03/14/24 10:00:00 [1](2) [Error] no line break at the end";
}

TEST(LogIndexStream, IndexesAsTheSameFileDoesForAnyBlockAndPieceSize) {
  testing::TempDir dir;
  const std::string text = mixed_log(3000);
  const auto path = (dir.path() / "same.log").string();
  std::ofstream(path, std::ios::binary) << text;
  const Shape from_file = shape_of(*LogIndex::load(path));
  ASSERT_GT(from_file.raws.size(), 3000U);
  struct Case {
    std::size_t block, piece;
    std::optional<std::size_t> hint;
  };
  // True, small, missing and oversized size hints: the buffer grows or is left partly unused.
  for (const Case& c : std::vector<Case>{{4096, 1 << 20, text.size()},
                                         {4096, 1000, 10},
                                         {1 << 20, 1 << 20, std::nullopt},
                                         {7, 3, text.size() * 4},
                                         {65536, 65536, 0}}) {
    SCOPED_TRACE(std::to_string(c.block) + "/" + std::to_string(c.piece));
    StringStream stream{text, c.piece};
    LogIndex::LoadOptions options;
    options.block_size = c.block;
    const auto index = LogIndex::load_stream("same.log", std::ref(stream), c.hint, 1U << 30, options);
    ASSERT_TRUE(index);
    EXPECT_TRUE(shape_of(*index) == from_file);
    EXPECT_EQ(stream.given, text.size());
  }
}

TEST(LogIndexStream, AStreamPastItsBudgetIsCutWithANoteAndReadNoFurther) {
  // 1 GiB of zeros behind a short log: taken to the budget and one block more, never to its end.
  StringStream stream{"03/14/24 09:00:00 [1](2) [Info] first\r\n", 1 << 20, std::size_t{1} << 30};
  LogIndex::LoadOptions options;
  options.block_size = 1 << 16;
  constexpr std::size_t budget = std::size_t{8} << 20;
  const auto index =
      LogIndex::load_stream("Sorrel.Log in b.zip", std::ref(stream), std::size_t{1} << 30, budget, options);
  ASSERT_TRUE(index);
  EXPECT_LE(stream.given, budget + (1U << 20));
  ASSERT_GE(index->line_count(), 2U);
  EXPECT_EQ(index->raw(0), "03/14/24 09:00:00 [1](2) [Info] first");
  EXPECT_EQ(index->raw(index->line_count() - 1), "[ERROR reading log] Sorrel.Log in b.zip read only to its first 8 MB");
  EXPECT_LE(index->text().size(), budget + 100);

  // Exactly the budget is whole; a failing stream ends the lines with its reason.
  const std::string whole = "03/14/24 09:00:00 [1](2) [Info] x\r\n";
  StringStream exact{whole};
  EXPECT_EQ(LogIndex::load_stream("e", std::ref(exact), std::nullopt, whole.size(), {})->line_count(), 1U);
  StringStream broken{mixed_log(100), 64};
  broken.fail_after = 512;
  const auto failed = LogIndex::load_stream("Sorrel.Log in b.zip", std::ref(broken), std::nullopt, 1U << 20, {});
  EXPECT_EQ(failed->raw(failed->line_count() - 1), "[ERROR reading log] data error: 'Sorrel.Log in b.zip'");
}

}  // namespace
}  // namespace sorrel
