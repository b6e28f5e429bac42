#include "report/redact_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/utf8_path.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> files_under(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <typename LineHandler>
void for_each_line(const fs::path& file, LineHandler handle) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_from_path(file));
  std::string line;
  while (std::getline(in, line)) handle(line, !in.eof());
  if (in.bad()) throw std::runtime_error("cannot read " + utf8_from_path(file));
}

void rewrite(const fs::path& file, Redactor& redactor) {
  fs::path temporary = file;
  temporary += ".redacting";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + utf8_from_path(temporary));
    for_each_line(file, [&](const std::string& line, bool had_line_end) {
      out << redactor.redact(line);
      if (had_line_end) out << '\n';
    });
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + utf8_from_path(temporary));
  }
  std::error_code error;
  fs::rename(temporary, file, error);
  if (error) {
    fs::remove(temporary, error);
    throw std::runtime_error("cannot replace " + utf8_from_path(file));
  }
}

}  // namespace

void redact_folder(const std::string& folder, Redactor& redactor) {
  const std::vector<fs::path> files = files_under(path_from_utf8(folder));
  for (const fs::path& file : files) {
    for_each_line(file, [&](const std::string& line, bool) { redactor.learn(line); });
  }
  for (const fs::path& file : files) rewrite(file, redactor);
}

std::string redaction_map_path(const std::string& archive_path) {
  std::string base = archive_path;
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".zip") == 0) base.resize(base.size() - 4);
  return base + "-redaction-map.txt";
}

void write_redaction_map(const std::string& path, const Redactor& redactor) {
  std::ofstream out(path_from_utf8(path), std::ios::binary | std::ios::trunc);
  out << "Redaction map of the support archive beside this file: each token and the value it stands for.\r\n"
         "Keep this file; do not send it with the archive.\r\n\r\n"
      << redactor.map_text();
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sorrel
