// Packing with the entries' chunks compressed on several threads: the archive must read back as the
// files were, in walk order, at the size one deflate stream at level 6 gives, and a failure in any
// worker must fail the whole packing without leaving an archive.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "report/archive.h"
#include "support/python_script.h"
#include "support/temp_dir.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

// Python's zipfile reads every entry of each archive (checking its CRC) and zlib gives one-stream
// level 6 sizes; one line per entry, the archives one after the other.
std::vector<std::string> read_back(const std::vector<fs::path>& archives, const fs::path& folder) {
  const std::string script =
      "import sys,zipfile,zlib,os\n"
      "for a in sys.argv[2:]:\n"
      " z=zipfile.ZipFile(a)\n"
      " for i in z.infolist():\n"
      "  data=z.read(i)\n"
      "  with open(os.path.join(sys.argv[1],i.filename),'rb') as f: same=f.read()==data\n"
      "  c=zlib.compressobj(6,zlib.DEFLATED,-15); one=len(c.compress(data)+c.flush())\n"
      "  print(i.filename,i.compress_type,'same' if same else 'DIFFERENT',i.compress_size,one,"
      "'%d'%i.date_time[0])\n";
  std::vector<std::string> arguments{folder.string()};
  for (const fs::path& archive : archives) arguments.push_back(archive.string());
  const std::string output = run_python_script(script, arguments);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  return lines;
}

// Log-like text: repeats at every distance, so chunk edges and the dictionary matter.
std::string log_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  static const std::array<const char*, 4> words = {"Authentication ", "request ", "accepted\r\n", "CONTOSO\\jsmith "};
  std::string text;
  while (text.size() < size) {
    text += words[random() % words.size()];
    text += std::to_string(random() % 1000);
  }
  text.resize(size);
  return text;
}

class ParallelPack : public ::testing::Test {
 protected:
  void put(const std::string& relative, const std::string& bytes) {
    const fs::path file = folder() / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  fs::path folder() const { return dir.path() / "run"; }
  fs::path archive(const std::string& name) const { return dir.path() / name; }

  TempDir dir;
};

struct ChunkCase {
  std::size_t chunk_size;
  std::size_t large_file;
};

TEST_F(ParallelPack, LargeEntriesSideBySideReadBackInWalkOrder) {
  for (const ChunkCase& c : {ChunkCase{1, 300}, ChunkCase{4096, 150000}, ChunkCase{70000, 400000}}) {
    fs::remove_all(folder());
    put("Sorrel.Log", log_text(c.large_file, 1));
    put("application.evtx", log_text(c.large_file / 2 + 1, 2));
    put("empty.txt", "");
    put("security.evtx", log_text(c.large_file, 3));
    put("sub/deep.log", log_text(c.large_file / 3, 4));
    put("small.txt", "x");

    report::DeflateSettings one_stream;
    one_stream.workers = 1;
    report::pack_folder(folder().string(), archive("one.zip").string(), one_stream);
    report::DeflateSettings parallel;
    parallel.chunk_size = c.chunk_size;
    parallel.workers = 3;
    report::pack_folder(folder().string(), archive("parallel.zip").string(), parallel);

    const auto both = read_back({archive("one.zip"), archive("parallel.zip")}, folder());
    ASSERT_EQ(both.size(), 12u) << ::testing::PrintToString(both);
    const std::vector<std::string> expected(both.begin(), both.begin() + 6), lines(both.begin() + 6, both.end());
    EXPECT_EQ(lines.back().substr(0, 13), "sub/deep.log ") << "subfolders after the folder's own files";
    std::size_t packed = 0, one_stream_size = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      char name[64], same[16], date[16];
      int method = 0;
      std::size_t size = 0, one = 0;
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "%63s %d %15s %zu %zu %15s", name, &method, same, &size, &one, date), 6)
          << lines[i];
      EXPECT_EQ(std::string(name), expected[i].substr(0, expected[i].find(' '))) << "entry " << i;
      EXPECT_EQ(method, 8) << name;
      EXPECT_EQ(std::string(same), "same") << name << ", chunk size " << c.chunk_size;
      packed += size;
      one_stream_size += one;
    }
    // Each cut costs a few bytes and a fresh code table; with chunks of tens of KiB (the default is
    // 1 MiB) the whole stays within 1 % of one stream.
    if (c.chunk_size >= 65536) {
      EXPECT_LE(static_cast<double>(packed), static_cast<double>(one_stream_size) * 1.01 + 64)
          << "chunk size " << c.chunk_size;
    }
  }
}

TEST_F(ParallelPack, AFailingWorkerFailsThePackingAndLeavesNoArchive) {
  put("a.log", log_text(50000, 5));
  put("b.log", log_text(20000, 6) + "BROKEN" + log_text(30000, 7));
  put("c.log", log_text(50000, 8));
  report::DeflateSettings settings;
  settings.chunk_size = 4096;
  settings.workers = 2;
  settings.compress = [](std::string_view dictionary, std::string_view input) {
    if (input.find("BROKEN") != std::string_view::npos) throw std::runtime_error("insufficient memory");
    return report::deflate_chunk(dictionary, input, report::ARCHIVE_DEFLATE_LEVEL);
  };
  try {
    report::pack_folder(folder().string(), archive("out.zip").string(), settings);
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    const std::string text = failure.what();
    EXPECT_NE(text.find((folder() / "b.log").string()), std::string::npos) << text;
    EXPECT_NE(text.find("insufficient memory"), std::string::npos) << text;
  }
  // Neither the archive nor libzip's temporary file stays; the run folder is untouched.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"run"});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace sorrel::testing
