// A support bundle is outside input: the reader finds entries by name only, counts what it
// inflates, and answers a broken or foreign archive with one reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "report/bundle.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;
using report::Bundle;
using report::BundleError;

// 41 bytes long; the budget test below reads it with exactly that limit. Its entry name,
// SorrelSupport.log, is the one an archive must hold to be accepted, so nearly all fixtures here
// include it.
const std::string kSupportLog = "03/07/2025 02:05:09 PM - Hostname: PC-1\r\n";

// Only BundleError is turned into text. An exception of another type passes through and fails the
// test, so each use also checks the type. The "(no error)" result lets a call that wrongly
// succeeds show up as an ordinary mismatch.
std::string error_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const BundleError& failure) {
    return failure.what();
  }
  return "(no error)";
}

TEST(Bundle, FindsEntriesByNameAndListsTheTextOnes) {
  const Bundle bundle = Bundle::from_bytes(zip_of_parts({
      {"SorrelSupport.log", kSupportLog},
      {"Sorrel.Log", "line one\r\nline two\r\n"},
      {"application.evtx", "\x01\x02"},
      {"run/CREDPROV.TXT", "providers"},
  }));
  // The names are compared in archive order and with their folders; the .evtx entry must be left
  // out.
  std::vector<std::string> texts;
  for (const Bundle::Entry& entry : bundle.text_entries()) texts.push_back(entry.name);
  EXPECT_EQ(texts, (std::vector<std::string>{"SorrelSupport.log", "Sorrel.Log", "run/CREDPROV.TXT"}));
  // Lookup ignores case and the folder part: credprov.txt finds run/CREDPROV.TXT.
  ASSERT_NE(bundle.find("credprov.txt"), nullptr);
  EXPECT_EQ(bundle.read("credprov.txt", 100)->text, "providers");
  EXPECT_EQ(bundle.read("sorrel.log", 100)->text, "line one\r\nline two\r\n");
  // An absent entry is an empty optional, not a BundleError, so callers can tell it from a damaged
  // one.
  EXPECT_FALSE(bundle.read("TLSSettings.txt", 100).has_value());
  EXPECT_EQ(bundle.find("prov.txt"), nullptr) << "a name matches whole, never by its tail";
}

TEST(Bundle, InflatedBytesAreBoundedByWhatIsReadNotByWhatIsDeclared) {
  // 1 GiB of zeros behind about 1 MB: cut at the budget, with the budget's memory only.
  const std::string bomb = zip_of_parts({{"SorrelSupport.log", kSupportLog}, {"Sorrel.Log", "x\r\n", 1U << 30}});
  // Guards the fixture: 1,073,741,824 bytes must have packed into less than 2,097,152, or the test
  // would prove nothing about inflating.
  ASSERT_LT(bomb.size(), 2U << 20);
  const Bundle bundle = Bundle::from_bytes(bomb);
  const Bundle::Text cut = *bundle.read("Sorrel.Log", 4U << 20);
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(cut.text.size(), 4U << 20);
  // One byte above the budget of 4,194,304 is tolerated in the buffer. A capacity near 1 GiB would
  // mean that the declared size had been reserved.
  EXPECT_LE(cut.text.capacity(), (4U << 20) + 1);
  EXPECT_EQ(report::cut_note("Sorrel.Log", 4U << 20), "Sorrel.Log read only to its first 4 MB");

  // An entry that ends exactly at the budget is whole.
  const Bundle::Text exact = *bundle.read("SorrelSupport.log", kSupportLog.size());
  // All 41 bytes fit a limit of 41, so reaching the limit alone must not set the cut flag.
  EXPECT_FALSE(exact.cut);
  EXPECT_EQ(exact.text, kSupportLog);

  // A few bytes that claim 4 GB: read as what they hold, or refused; never allocated.
  const Bundle liar = Bundle::from_bytes(zip_of("SorrelSupport.log", kSupportLog, 0, 0xFFFFFFFEU));
  // Both outcomes pass, but a refusal has to be a BundleError that names the entry.
  try {
    const Bundle::Text text = *liar.read("SorrelSupport.log", 1U << 20);
    EXPECT_EQ(text.text, kSupportLog);
    EXPECT_LE(text.text.capacity(), (1U << 20) + 1);
  } catch (const BundleError& failure) {
    EXPECT_NE(std::string(failure.what()).find("SorrelSupport.log"), std::string::npos) << failure.what();
  }
}

TEST(Bundle, EntryNamesAreNeverPathsAndShowWithoutControls) {
  TempDir dir;
  const fs::path before = fs::current_path();
  // A relative path that was wrongly written to disk would now land in or near the temporary
  // folder, where the checks at the end look for it.
  fs::current_path(dir.path());
  const std::vector<std::string> names{"../../escape.txt", "/abs/Sorrel.Log", "C:\\x\\..\\..\\drive.txt",
                                       "\x1b[31mred\x07.txt", "bad\xff\xfe.log"};
  std::vector<ZipPart> parts{{"SorrelSupport.log", kSupportLog}};
  for (const std::string& name : names) parts.push_back({name, "text of " + name});
  const Bundle bundle = Bundle::from_bytes(zip_of_parts(parts));
  // Names without the UTF-8 flag come as libzip decodes them (code page 437), always valid UTF-8.
  const std::vector<Bundle::Entry> texts = bundle.text_entries();
  ASSERT_EQ(texts.size(), parts.size());
  // texts[i] pairs with parts[i] because the listing keeps archive order. Reading through the
  // Entry itself avoids a lookup by name, which decoding may have changed.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(bundle.read(texts[i], 1000).text, parts[i].text);
    EXPECT_EQ(report::shown_entry_name(texts[i].name).find('\x1b'), std::string::npos);
  }
  // The part after the last separator is what matches, and a backslash counts as a separator just
  // as a slash does.
  EXPECT_EQ(bundle.read("escape.txt", 100)->text, "text of ../../escape.txt");
  EXPECT_EQ(bundle.read("drive.txt", 100)->text, "text of C:\\x\\..\\..\\drive.txt");
  // Each control byte becomes one question mark, here 0x1b and 0x07; the printable rest of the
  // escape sequence stays.
  EXPECT_EQ(report::shown_entry_name("\x1b[31mred\x07.txt"), "?[31mred?.txt");
  EXPECT_EQ(report::shown_entry_name("bad\xff\xfe.log"), "bad??.log");
  // The bytes C2 85 encode the single character U+0085, hence one question mark and not two.
  EXPECT_EQ(report::shown_entry_name("\xc2\x85x"), "?x") << "C1 controls too";
  EXPECT_EQ(report::shown_entry_name(std::string(500, 'a')), std::string(120, 'a') + "…");
  // Nothing was written anywhere near.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // This is where ../../escape.txt leads from the working directory set above.
  EXPECT_FALSE(fs::exists(dir.path().parent_path().parent_path() / "escape.txt"));
  // The working directory belongs to the whole process, so later tests would inherit it.
  fs::current_path(before);
}

TEST(Bundle, BrokenTruncatedAndForeignArchivesGiveOneReason) {
  const std::string good = zip_of_parts({{"SorrelSupport.log", kSupportLog}, {"Sorrel.Log", std::string(5000, 'a')}});
  struct Case {
    std::string what;
    std::string bytes;
    std::string reason;
  };
  // Reasons are prefixes, since the text after an open bracket comes from the library. The bare
  // end record is 4 + 18 = 22 bytes, the smallest valid ZIP, so it opens and fails only for want
  // of the support log.
  const std::vector<Case> cases{
      {"empty (an empty archive to libzip)", "", "holds no SorrelSupport.log"},
      {"not a ZIP", "hello, this is text", "not a readable ZIP archive ("},
      {"end record only", std::string("PK\x05\x06", 4) + std::string(18, '\0'), "holds no SorrelSupport.log"},
      {"cut in the middle", good.substr(0, good.size() / 2), "not a readable ZIP archive ("},
      {"cut before the end record", good.substr(0, good.size() - 10), "not a readable ZIP archive ("},
      {"another program's ZIP", zip_of("readme.txt", "hi", 0), "holds no SorrelSupport.log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { Bundle::from_bytes(c.bytes); }).rfind(c.reason, 0), 0U)
        << c.what << ": " << error_of([&] { Bundle::from_bytes(c.bytes); });
  }
  // Damaged deflate data behind an intact directory: the read says which entry failed.
  std::string damaged = good;
  // The first match is the name in the entry's local header, which precedes the central
  // directory's copy. Adding its 10 characters moves past the name to the data.
  const std::size_t data_at = damaged.find("Sorrel.Log", 40) + 10;
  // In deflate, 0xFF as the first byte sets the block type bits to 11, which is reserved, so
  // inflating must fail.
  for (std::size_t i = 0; i < 8; ++i) damaged[data_at + i] = static_cast<char>(0xFF);
  const Bundle bundle = Bundle::from_bytes(damaged);
  EXPECT_EQ(error_of([&] { bundle.read("Sorrel.Log", 1U << 20); }).rfind("cannot read Sorrel.Log in the archive: ", 0),
            0U);
}

TEST(Bundle, OnlyARegularFileIsOpened) {
  TempDir dir;
  const fs::path pipe = dir.path() / "SorrelSupport-pipe.zip";
  // A pipe without a writer blocks an ordinary open for reading, so a reader that opened it that
  // way would hang here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.zip");
  std::ofstream(dir.path() / "good.zip", std::ios::binary) << zip_of("SorrelSupport.log", kSupportLog, 0);
  EXPECT_EQ(error_of([&] { Bundle::open(pipe.string()); }), "not a regular file");
  EXPECT_EQ(error_of([&] { Bundle::open((dir.path() / "folder.zip").string()); }), "Is a directory");
  EXPECT_NE(error_of([&] { Bundle::open((dir.path() / "missing.zip").string()); }), "(no error)");
  EXPECT_EQ(Bundle::open((dir.path() / "good.zip").string()).read("SorrelSupport.log", 100)->text, kSupportLog);
}

}  // namespace
}  // namespace sorrel::testing
