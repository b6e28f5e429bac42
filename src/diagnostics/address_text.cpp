/*
 * Decides by syntax alone whether a text is an IPv4 or IPv6 address, without resolving or
 * normalising it. Both checks cut the text with `split` and judge each part. The IPv6 check counts
 * 16-bit groups on either side of "::" and hands a dotted tail to the IPv4 check.
 */
#include "diagnostics/address_text.h"

#include <cstddef>
#include <vector>

namespace sorrel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Keeps empty parts, so "1..2" gives "1", "" and "2", and the callers can refuse doubled, leading
// or trailing separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// 1 to 4 hexadecimal digits.
bool is_hex_group(std::string_view group) {
  if (group.empty() || group.size() > 4) return false;
  for (const char c : group) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

// Groups of an address half (before or after "::"); `groups` counts 16-bit groups, an IPv4 tail as two.
bool read_groups(std::string_view half, bool may_end_in_ipv4, int& groups) {
  groups = 0;
  // An empty half is valid with no groups, as on both sides of "::" alone.
  if (half.empty()) return true;
  const auto parts = split(half, ':');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (last && may_end_in_ipv4 && parts[i].find('.') != std::string_view::npos) {
      if (!is_ipv4_address_text(parts[i])) return false;
      groups += 2;
    } else if (is_hex_group(parts[i])) {
      groups += 1;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_ipv4_address_text(std::string_view text) {
  const auto parts = split(text, '.');
  if (parts.size() != 4) return false;
  for (const auto part : parts) {
    // Three digits at most also keeps `number` far from overflow.
    if (part.empty() || part.size() > 3) return false;
    int number = 0;
    for (const char c : part) {
      if (!is_digit(c)) return false;
      number = number * 10 + (c - '0');
    }
    if (number > 255) return false;
  }
  return true;
}

bool is_ipv6_address_text(std::string_view text) {
  if (text.size() < 2 || text.size() > 45) return false;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    int groups = 0;
    return read_groups(text, true, groups) && groups == 8;
  }
  // Searching from `gap + 1` also finds an overlapping pair, so ":::" is refused.
  if (text.find("::", gap + 1) != std::string_view::npos) return false;
  const std::string_view head = text.substr(0, gap);
  const std::string_view tail = text.substr(gap + 2);
  int head_groups = 0;
  int tail_groups = 0;
  if (!read_groups(head, false, head_groups) || !read_groups(tail, true, tail_groups)) return false;
  return head_groups + tail_groups <= 7;
}

bool is_ip_address_text(std::string_view text) { return is_ipv4_address_text(text) || is_ipv6_address_text(text); }

}  // namespace sorrel
