/*
 * Redacts a folder of files in place and writes the map that turns the tokens back into values.
 * redact_folder lists the files once, lets the Redactor learn from all names and lines, and only
 * then rewrites each file through a temporary one; both passes share that one Redactor. UTF-16LE
 * files are converted to UTF-8 line by line for it and back again on writing. Failures are thrown,
 * so files rewritten before the failing one stay redacted.
 */
#include "report/redact_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/text.h"
#include "common/utf8_path.h"
#include "platform/files.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// The full list is made before anything is written, so temporary and renamed files are not picked
// up in the walk. Links are skipped, and sorting makes the order independent of how the directory
// is enumerated.
std::vector<fs::path> files_under(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_symlink() && entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Text written by Windows tools is often UTF-16LE: with a byte-order mark, or ASCII with a zero
// byte after each character.
bool is_utf16le(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[512];
  in.read(head, sizeof head);
  const auto size = static_cast<std::size_t>(in.gcount());
  if (size >= 2 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFE)
    return true;
  if (size < 4 || size % 2 != 0) return false;
  std::size_t zero_odd = 0;
  std::size_t zero_even = 0;
  for (std::size_t i = 0; i < size; i += 2) {
    zero_even += head[i] == 0 ? 1 : 0;
    zero_odd += head[i + 1] == 0 ? 1 : 0;
  }
  // Nine in ten of the high bytes must be zero, and none of the low ones. For a full head of 512
  // bytes, which is 256 units, that takes at least 231 zeros, so a few characters beyond Latin-1
  // are tolerated.
  return zero_odd * 10 >= (size / 2) * 9 && zero_even == 0;
}

// Calls handle(line, had_line_end) for each line of a UTF-8 (or any byte) file.
template <typename LineHandler>
void for_each_line(const fs::path& file, LineHandler handle) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_from_path(file));
  // Only '\n' is cut off, so the '\r' of a Windows line end stays in the line and is written back
  // with it. Reaching the end of the file while reading a line tells that it had no line end.
  std::string line;
  while (std::getline(in, line)) handle(line, !in.eof());
  if (in.bad()) throw std::runtime_error("cannot read " + utf8_from_path(file));
}

// The same for UTF-16LE: each line (without its byte-order mark) as UTF-8, split after U+000A.
template <typename LineHandler>
void for_each_utf16_line(const fs::path& file, LineHandler handle) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_from_path(file));
  std::string units;
  char pair[2];
  bool first = true;
  while (in.read(pair, 2)) {
    if (first && static_cast<unsigned char>(pair[0]) == 0xFF && static_cast<unsigned char>(pair[1]) == 0xFE) {
      first = false;
      continue;
    }
    first = false;
    // Both bytes are compared, on whole units: a 0x0A byte alone may belong to another character,
    // such as U+010A.
    if (pair[0] == '\n' && pair[1] == 0) {
      handle(utf16le_to_utf8(reinterpret_cast<const std::uint8_t*>(units.data()), units.size()), true);
      units.clear();
    } else {
      units.append(pair, 2);
    }
  }
  if (in.bad()) throw std::runtime_error("cannot read " + utf8_from_path(file));
  if (!units.empty() || in.gcount() == 1) {
    handle(utf16le_to_utf8(reinterpret_cast<const std::uint8_t*>(units.data()), units.size()), false);
  }
}

std::string utf16le_bytes(std::string_view utf8) {
  std::string bytes;
  for (const char16_t unit : utf8_to_utf16(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool has_bom(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[2] = {};
  in.read(head, 2);
  return in.gcount() == 2 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFE;
}

void rewrite(const fs::path& file, Redactor& redactor) {
  fs::path temporary = file;
  temporary += ".redacting";
  const bool wide = is_utf16le(file);
  std::string redacted;  // one buffer for the lines of the file
  {
    // The inner block closes the output before the rename below, as Windows does not rename a file
    // that is open this way.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + utf8_from_path(temporary));
    if (wide) {
      // The line reader drops the mark, so it has to be put back here.
      if (has_bom(file)) out << "\xFF\xFE";
      for_each_utf16_line(file, [&](const std::string& line, bool had_line_end) {
        redactor.redact(line, redacted);
        out << utf16le_bytes(redacted);
        // The length is given because the second byte is zero, at which << would stop.
        if (had_line_end) out.write("\n\0", 2);
      });
    } else {
      for_each_line(file, [&](const std::string& line, bool had_line_end) {
        redactor.redact(line, redacted);
        out << redacted;
        if (had_line_end) out << '\n';
      });
    }
    out.flush();
    // Checked after the flush, so a full disk is noticed while the original is still untouched.
    if (!out) throw std::runtime_error("cannot write " + utf8_from_path(temporary));
  }
  // A file named after somebody ("sorrel-jsmith.log") is renamed too.
  fs::path target = file;
  const std::string name = utf8_from_path(file.filename());
  const std::string redacted_name = redactor.redact(name);
  if (redacted_name != name && !redacted_name.empty()) {
    target = file.parent_path() / path_from_utf8(redacted_name);
    std::error_code exists_error;
    // Two names may redact to the same text. The second "a.log" becomes "a.log_2", then "a.log_3";
    // symlink_status makes a dangling link count as taken too.
    for (int suffix = 2; fs::exists(fs::symlink_status(target, exists_error)); ++suffix) {
      target = file.parent_path() / path_from_utf8(redacted_name + "_" + std::to_string(suffix));
    }
  }
  std::error_code error;
  // With an unchanged name this rename replaces the original in one step; with a new name the
  // original remains and is removed next.
  fs::rename(temporary, target, error);
  if (!error && target != file) fs::remove(file, error);
  if (error) {
    fs::remove(temporary, error);
    throw std::runtime_error("cannot replace " + utf8_from_path(file));
  }
}

}  // namespace

void redact_folder(const std::string& folder, Redactor& redactor) {
  const std::vector<fs::path> files = files_under(path_from_utf8(folder));
  // Learning must finish for all files first: a value recognised only in the last file may also
  // occur in the first one.
  for (const fs::path& file : files) {
    redactor.learn(utf8_from_path(file.filename()));
    const auto learn = [&](const std::string& line, bool) { redactor.learn(line); };
    if (is_utf16le(file)) {
      for_each_utf16_line(file, learn);
    } else {
      for_each_line(file, learn);
    }
  }
  for (const fs::path& file : files) rewrite(file, redactor);
}

std::string redaction_map_path(const std::string& archive_path) {
  std::string base = archive_path;
  // Only a lower-case ".zip" is cut off: "run.zip" gives "run-redaction-map.txt", and other names
  // get the ending appended whole.
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".zip") == 0) base.resize(base.size() - 4);
  return base + "-redaction-map.txt";
}

void write_redaction_map(const std::string& path, const Redactor& redactor) {
  // It holds every real value: created new, for its owner (Administrators) alone.
  int error = 0;
  std::FILE* file = platform::create_new_file(path_from_utf8(path), error, platform::FileAccess::Private);
  if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
  const std::string text =
      "Redaction map of the support archive beside this file: each token and the value it stands for.\r\n"
      "Keep this file; do not send it with the archive.\r\n\r\n" +
      redactor.map_text();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also flushes, so its own failure can mean lost text.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

}  // namespace sorrel
