/*
 * Packs run folders with create_zip and checks the archive, its name and what is left on disk.
 * ArchiveTest fills the run folder with files of a known time, pack() calls a new writer whose
 * clock starts at 14:05:09, and read_archive has Python list the result as JSON. A successful pack
 * removes the run folder, so a test that packs twice must create it again. The failure tests check
 * the opposite side: the run folder keeps its files when packing throws.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/archive.h"
#include "report/report_fixture.h"
#include "support/case_printing.h"
#include "support/python_script.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

// Reads the archive back with Python's zipfile, an implementation independent of ours.
Value read_archive(const fs::path& archive) {
  // Prints one object per entry, in archive order. The data travels as hex because JSON text
  // cannot carry arbitrary bytes.
  const std::string script =
      "import json,sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "print(json.dumps([{'name':i.filename,'method':i.compress_type,'date_time':list(i.date_time),"
      "'is_dir':i.is_dir(),'data':z.read(i).hex()} for i in z.infolist()]))\n";
  const std::string output = run_python_script(script, {archive.string()});
  return Value::parse(output);
}

// Gives two lower-case digits per byte, the form of Python's bytes.hex(), so both sides compare as
// text.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Has to be unsigned: a plain char may be negative from 0x80 up and would index before the
  // digits. Byte 0xC3 gives 12 and 3, so "c3".
  for (const unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

// 2024-11-02 09:41:36 UTC (even seconds: ZIP stores time in two-second steps).
const fs::file_time_type FILE_TIME =
    std::chrono::file_clock::from_sys(std::chrono::sys_days{std::chrono::November / 2 / 2024} + std::chrono::hours(9) +
                                      std::chrono::minutes(41) + std::chrono::seconds(36));

class ArchiveTest : public ReportTest {
 protected:
  void put(const fs::path& relative, const std::string& bytes, fs::file_time_type when = FILE_TIME) {
    const fs::path file = run_folder / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    // Comes after the writing, which would itself change the file's time.
    fs::last_write_time(file, when);
  }

  // Only packing is timed by the clock here: 2025-03-07 14:05:09 UTC.
  std::string pack(const std::string& parent) { return writer().create_zip(run_folder.string(), parent); }
};

TEST_F(ArchiveTest, EntriesAreDeflatedRelativeDatedAndFolderIsRemoved) {
  put("SorrelSupport.log", "line\r\n");
  put("credprov.txt", std::string(5000, 'x'));
  // 26 hours and 2 seconds after 2024-11-02 09:41:36 is 2024-11-03 11:41:38, so the date changes
  // as well as the time.
  put("logs/nested/deep.txt", "deep", FILE_TIME + std::chrono::hours(26) + std::chrono::seconds(2));
  put("empty.evtx", "");
  // Gets no entry of its own: the archive is expected to hold just the four files.
  fs::create_directories(run_folder / "empty_folder");

  const std::string archive = pack(root.string());
  EXPECT_EQ(archive, (root / "SorrelSupport2025-03-07-14-05-09.zip").string());
  EXPECT_FALSE(fs::exists(run_folder));

  const Value entries = read_archive(archive);
  ASSERT_EQ(entries.size(), 4u) << entries.dump();
  std::map<std::string, Value> by_name;
  for (const Value& entry : entries) {
    // Method 8 is deflate, expected for the empty file too.
    EXPECT_EQ(entry["method"], 8) << entry["name"];
    EXPECT_FALSE(entry["is_dir"].get<bool>());
    by_name[entry["name"]] = entry;
  }
  // Files of the run folder itself come before those of its subfolders.
  EXPECT_EQ(entries[3]["name"], "logs/nested/deep.txt");
  EXPECT_EQ(by_name.at("SorrelSupport.log")["data"], hex("line\r\n"));
  EXPECT_EQ(by_name.at("credprov.txt")["data"], hex(std::string(5000, 'x')));
  EXPECT_EQ(by_name.at("empty.evtx")["data"], "");
  EXPECT_EQ(by_name.at("logs/nested/deep.txt")["data"], hex("deep"));
  EXPECT_EQ(by_name.at("credprov.txt")["date_time"], Value::parse("[2024, 11, 2, 9, 41, 36]"));
  EXPECT_EQ(by_name.at("logs/nested/deep.txt")["date_time"], Value::parse("[2024, 11, 3, 11, 41, 38]"));
}

TEST_F(ArchiveTest, NonAsciiNamesSurvive) {
  // Python reads an entry name as UTF-8 only if the entry's flag says so, and as code page 437
  // otherwise, so an equal name shows that the flag is set.
  put("Büro/Protokoll ä.txt", "ä");
  const Value entries = read_archive(pack(root.string()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"], "Büro/Protokoll ä.txt");
  EXPECT_EQ(entries[0]["data"], hex("ä"));
}

// Where the archive lands for each form of the output folder.
struct ParentCase {
  const char* label;
  std::string parent_suffix;  // appended to the test's root; "-" means the empty output folder
  std::string expected_suffix;
};
SORREL_PRINT_CASE_AS(ParentCase, c.label)

class ArchivePathTest : public ArchiveTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ArchivePathTest, JoinedToOutputFolder) {
  put("a.txt", "a");
  const ParentCase& test = GetParam();
  const fs::path previous = fs::current_path();
  std::string parent;
  // With an empty output folder the archive goes to the working directory and its path comes back
  // relative, so the test moves into root first.
  if (test.parent_suffix == "-") {
    fs::current_path(root);
  } else {
    parent = root.string() + test.parent_suffix;
  }
  const std::string archive = pack(parent);
  // Goes back before the checks, and before TearDown removes root, which would be the working
  // directory otherwise.
  fs::current_path(previous);
  const std::string expected = test.parent_suffix == "-" ? test.expected_suffix : root.string() + test.expected_suffix;
  EXPECT_EQ(archive, expected);
  EXPECT_TRUE(fs::exists(root / "SorrelSupport2025-03-07-14-05-09.zip"));
}

// A trailing separator must give the same path as none, without a doubled slash. The labels become
// part of the test names.
INSTANTIATE_TEST_SUITE_P(Parents, ArchivePathTest,
                         ::testing::Values(ParentCase{"Plain", "", "/SorrelSupport2025-03-07-14-05-09.zip"},
                                           ParentCase{"TrailingSeparator", "/",
                                                      "/SorrelSupport2025-03-07-14-05-09.zip"},
                                           ParentCase{"Empty", "-", "SorrelSupport2025-03-07-14-05-09.zip"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Two runs packing in the same second, and a file someone left at the name: each archive gets a
// name of its own, and nothing that stands there is replaced or written through.
TEST_F(ArchiveTest, SameSecondNeverReplacesAnotherFile) {
  put("first.txt", "1");
  const fs::path taken = root / "SorrelSupport2025-03-07-14-05-09.zip";
  std::ofstream(taken, std::ios::binary) << "not a zip at all";
  const fs::path victim = root / "victim.txt";
  std::ofstream(victim, std::ios::binary) << "keep";
  // The second candidate name is a link, so opening it for writing would overwrite victim.txt.
  fs::create_symlink(victim, root / "SorrelSupport2025-03-07-14-05-09_2.zip");
  const std::string first = pack(root.string());
  // The first pack removed the run folder.
  fs::create_directories(run_folder);
  put("second.txt", "2");
  const std::string second = pack(root.string());
  // The plain name and _2 are taken, so the first archive becomes _3. The second pack has the same
  // stamp, finds _3 taken too and becomes _4.
  EXPECT_EQ(first, (root / "SorrelSupport2025-03-07-14-05-09_3.zip").string());
  EXPECT_EQ(second, (root / "SorrelSupport2025-03-07-14-05-09_4.zip").string());
  EXPECT_EQ(read_bytes(taken), "not a zip at all");
  EXPECT_EQ(read_bytes(victim), "keep");
  EXPECT_EQ(read_archive(first)[0]["name"], "first.txt");
  EXPECT_EQ(read_archive(second)[0]["name"], "second.txt");
}

// A second run folder of one second ("_2") names its archive alike.
TEST_F(ArchiveTest, TheRunFoldersNumberFollowsIntoTheArchiveName) {
  const fs::path second_folder = root / "SorrelSupport_2025-03-07-14-05-00_2";
  fs::create_directories(second_folder);
  std::ofstream(second_folder / "a.txt") << "a";
  // The plain archive name is free here, so the _2 comes from the run folder's name and not from a
  // collision.
  EXPECT_EQ(writer().create_zip(second_folder.string(), root.string()),
            (root / "SorrelSupport2025-03-07-14-05-09_2.zip").string());
}

TEST_F(ArchiveTest, EmptyRunFolderStillGivesAValidArchive) {
  // SetUp leaves the run folder empty; Python must still be able to open an archive without
  // entries.
  const Value entries = read_archive(pack(root.string()));
  EXPECT_TRUE(entries.empty());
}

TEST_F(ArchiveTest, UnwritableOutputFolderFailsAndKeepsRunFolder) {
  put("SorrelSupport.log", "kept");
  const std::string missing = (root / "no" / "such" / "folder").string();
  try {
    pack(missing);
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    // The message has to name the output folder that could not be used.
    EXPECT_NE(std::string(failure.what()).find(missing), std::string::npos) << failure.what();
  }
  EXPECT_EQ(read_bytes(run_folder / "SorrelSupport.log"), "kept");
  // The missing folders are not created along the way.
  EXPECT_FALSE(fs::exists(root / "no"));
}

TEST_F(ArchiveTest, UnreadableFileFailsAndKeepsRunFolder) {
  put("SorrelSupport.log", "kept");
  fs::create_symlink(run_folder / "gone.evtx", run_folder / "dangling.evtx");
  // This file opens, but reading from its start fails because nothing is mapped at address 0.
  // Taking away read permission would not stop a test that runs as root.
  fs::create_symlink("/proc/self/mem", run_folder / "unreadable");
  // A dangling link is no file to pack; a file that cannot be read fails the packing.
  EXPECT_THROW(pack(root.string()), std::runtime_error);
  EXPECT_TRUE(fs::exists(run_folder / "SorrelSupport.log"));
  // No half-written archive may stay under the final name.
  EXPECT_FALSE(fs::exists(root / "SorrelSupport2025-03-07-14-05-09.zip"));
}

TEST_F(ArchiveTest, LinkedFolderIsNotEntered) {
  put("a.txt", "a");
  // The link points back to its own parent, so following it would find a.txt again at each level.
  fs::create_directory_symlink(run_folder, run_folder / "loop");
  const Value entries = read_archive(pack(root.string()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"], "a.txt");
}

TEST_F(ArchiveTest, QuietRemovalToleratesMissingFolder) {
  put("SorrelSupport.log", "kept");
  // Both calls have to return without throwing.
  report::remove_tree_quietly((root / "never_made").string());
  report::remove_tree_quietly("");
  EXPECT_FALSE(fs::exists(root / "never_made"));
  EXPECT_EQ(read_bytes(run_folder / "SorrelSupport.log"), "kept");
}

// A run folder that cannot be removed completely after packing: the archive stands whole, its path is
// still returned and what could not be removed stays. The packing runs in a child process as a user
// without privileges (root removes anything), for whom a read-only subfolder keeps its file.
TEST_F(ArchiveTest, RunFolderThatCannotBeRemovedKeepsTheArchiveAndItsPath) {
  put("SorrelSupport.log", "packed");
  put("locked/inside.txt", "stays");
  // Root and the run folder are opened to all users so that the child, under another user, can
  // create the archive and delete what lies directly in the run folder.
  fs::permissions(root, fs::perms::all);
  fs::permissions(run_folder, fs::perms::all);
  // Read and execute let the child list the folder and read inside.txt, while deleting a file
  // needs write permission on its folder.
  fs::permissions(run_folder / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path expected = root / "SorrelSupport2025-03-07-14-05-09.zip";

  // A forked child can give up its user for good while the test process keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr id_t NOBODY = 65534;
    // The group goes first, because after setuid the process may no longer change it. A test not
    // started as root keeps its user, whom the missing write permission stops as well.
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(3);
    try {
      // _exit ends the child at once, so it does not run TearDown or the remaining tests; the exit
      // code carries the result to the parent.
      _exit(pack(root.string()) == expected.string() ? 0 : 2);
    } catch (...) {
      _exit(1);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Write permission comes back before the status checks, since a failing ASSERT leaves the test
  // and TearDown still has to delete this folder.
  fs::permissions(run_folder / "locked", fs::perms::owner_all, fs::perm_options::add);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "1: the packing failed, 2: another path came back, 3: no user change";

  EXPECT_EQ(read_bytes(run_folder / "locked" / "inside.txt"), "stays");
  EXPECT_FALSE(fs::exists(run_folder / "SorrelSupport.log")) << "what could go is removed";
  // Both files are in the archive, including the one that could not be removed afterwards.
  const Value entries = read_archive(expected);
  ASSERT_EQ(entries.size(), 2u) << entries.dump();
  EXPECT_EQ(entries[0]["name"], "SorrelSupport.log");
  EXPECT_EQ(entries[0]["data"], hex("packed"));
  EXPECT_EQ(entries[1]["name"], "locked/inside.txt");
  EXPECT_EQ(entries[1]["data"], hex("stays"));
}

}  // namespace
}  // namespace sorrel::testing
