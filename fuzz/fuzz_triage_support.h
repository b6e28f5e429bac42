// What the triage fuzz targets check of every row they read.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "triage/computer_row.h"
#include "triage/triage_table.h"

namespace sorrel::fuzz {

// The text table holds no control byte but its line ends; no CSV cell starts a formula.
inline void check_tables(const triage::ComputerRow& row) {
  triage::ComputerRow shown = row;
  shown.source = "fuzz.input";
  static_cast<void>(triage::row_problems(shown));
  const std::string text = triage::format_text_table({shown});
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) std::abort();
  }
  const std::string csv = triage::format_csv_table({shown});
  // RFC 4180 cells, unquoted: none may start as a formula.
  std::size_t at = 0;
  while (at < csv.size()) {
    std::string cell;
    if (csv[at] == '"') {
      for (++at;; ++at) {
        if (at >= csv.size()) std::abort();
        if (csv[at] == '"') {
          if (at + 1 < csv.size() && csv[at + 1] == '"') {
            cell += '"';
            ++at;
          } else {
            ++at;
            break;
          }
        } else {
          cell += csv[at];
        }
      }
    } else {
      while (at < csv.size() && csv[at] != ',' && csv[at] != '\r') cell += csv[at++];
    }
    if (!cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos) std::abort();
    if (at < csv.size() && csv[at] == ',') {
      ++at;
    } else if (csv.compare(at, 2, "\r\n") == 0) {
      at += 2;
    } else {
      std::abort();
    }
  }
}

}  // namespace sorrel::fuzz
