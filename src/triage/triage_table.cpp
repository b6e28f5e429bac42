#include "triage/triage_table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "common/utf8_path.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the file");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::string> kColumns{"Computer", "Problems", "Product", "Connectivity", "Time sync",
                                        "Bluetooth", "TLS 1.2", "Source"};

std::vector<std::string> cells(const ComputerRow& row) {
  std::string problems;
  for (const std::string& problem : row_problems(row)) problems += (problems.empty() ? "" : "; ") + problem;
  std::string product = row.product_installed.has_value() && !*row.product_installed ? "not installed"
                                                                                       : row.product_version;
  std::string connectivity = row.connectivity_status;
  if (row.connectivity_code) connectivity += " (" + std::to_string(*row.connectivity_code) + ")";
  std::string time = row.time_sync_status;
  if (row.clock_skew_seconds) time += " (" + std::to_string(std::llround(*row.clock_skew_seconds)) + " s)";
  std::string bluetooth = row.bluetooth_status;
  if (row.bluetooth_meets_requirement.has_value()) {
    bluetooth += *row.bluetooth_meets_requirement ? " (meets requirement)" : " (below requirement)";
  }
  return {row.computer.empty() ? "?" : row.computer, problems.empty() ? "none" : problems, product, connectivity,
          time, bluetooth, row.tls12_state, row.source};
}

std::size_t display_width(const std::string& text) {
  // UTF-8 continuation bytes take no column.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string csv_cell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

FolderReading read_folder(const std::string& folder) {
  const fs::path root = path_from_utf8(folder);
  if (!fs::is_directory(root)) throw std::runtime_error(folder + " is not a folder");
  std::vector<fs::path> outcomes;
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension == ".json") outcomes.push_back(entry.path());
    if (extension == ".zip") archives.push_back(entry.path());
  }
  std::sort(outcomes.begin(), outcomes.end());
  std::sort(archives.begin(), archives.end());
  FolderReading reading;
  std::set<std::string> archives_read;
  for (const fs::path& path : outcomes) {
    try {
      ComputerRow row = row_from_outcome(nlohmann::json::parse(read_bytes(path)));
      row.source = utf8_from_path(path.filename());
      if (!row.archive_name.empty()) archives_read.insert(row.archive_name);
      reading.rows.push_back(std::move(row));
    } catch (const std::exception& failure) {
      reading.skipped.push_back(utf8_from_path(path.filename()) + ": " + failure.what());
    }
  }
  for (const fs::path& path : archives) {
    const std::string name = utf8_from_path(path.filename());
    if (archives_read.count(name) != 0) continue;
    try {
      ComputerRow row = row_from_archive(utf8_from_path(path));
      row.source = name;
      reading.rows.push_back(std::move(row));
    } catch (const std::exception& failure) {
      reading.skipped.push_back(name + ": " + failure.what());
    }
  }
  sort_worst_first(reading.rows);
  return reading;
}

std::string format_text_table(const std::vector<ComputerRow>& rows) {
  std::vector<std::vector<std::string>> table{kColumns};
  for (const ComputerRow& row : rows) table.push_back(cells(row));
  std::vector<std::size_t> widths(kColumns.size(), 0);
  for (const auto& line : table) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], display_width(line[i]));
  }
  std::string text;
  for (const auto& line : table) {
    std::string row_text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      row_text += line[i];
      if (i + 1 < line.size()) row_text += std::string(widths[i] - display_width(line[i]) + 2, ' ');
    }
    while (!row_text.empty() && row_text.back() == ' ') row_text.pop_back();
    text += row_text + "\n";
  }
  return text;
}

std::string format_csv_table(const std::vector<ComputerRow>& rows) {
  std::vector<std::vector<std::string>> table{kColumns};
  for (const ComputerRow& row : rows) table.push_back(cells(row));
  std::string text;
  for (const auto& line : table) {
    for (std::size_t i = 0; i < line.size(); ++i) text += (i > 0 ? "," : "") + csv_cell(line[i]);
    text += "\r\n";
  }
  return text;
}

}  // namespace sorrel::triage
