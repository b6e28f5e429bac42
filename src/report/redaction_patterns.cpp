#include "report/redaction_patterns.h"

#include <array>
#include <cctype>
#include <string>

namespace sorrel {
namespace {

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool word_before(std::string_view text, std::size_t at) { return at > 0 && is_word(text[at - 1]); }
bool word_after(std::string_view text, std::size_t at) { return at < text.size() && is_word(text[at]); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool iends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && iequals(text.substr(text.size() - suffix.size()), suffix);
}

void find_emails(std::string_view text, std::vector<IdentityMatch>& out) {
  const auto local_char = [](char c) { return is_word(c) || c == '.' || c == '%' || c == '+' || c == '-'; };
  const auto domain_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.'; };
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t begin = at;
    while (begin > 0 && local_char(text[begin - 1])) --begin;
    std::size_t end = at + 1;
    while (end < text.size() && domain_char(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;  // sentence end
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    const std::size_t dot = domain.rfind('.');
    if (begin == at || dot == std::string_view::npos || dot == 0 || dot + 2 > domain.size()) continue;
    out.push_back({begin, end, IdentityKind::email});
  }
}

// A dotted-decimal number standing alone: returns its end, or npos.
std::size_t ipv4_end(std::string_view text, std::size_t begin, std::array<int, 4>& parts) {
  std::size_t at = begin;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::string_view::npos;
      ++at;
    }
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && is_digit(text[at]) && at - start < 4) value = value * 10 + (text[at++] - '0');
    if (at == start || at - start > 3 || value > 255) return std::string_view::npos;
    parts[part] = value;
  }
  if (word_after(text, at)) return std::string_view::npos;
  if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) return std::string_view::npos;
  return at;
}

bool looks_like_version(std::string_view text, std::size_t begin) {
  if (begin > 0 && (text[begin - 1] == 'v' || text[begin - 1] == 'V')) return true;
  // Wide enough for a registry listing's columns ("DisplayVersion  : (REG_SZ)     4.3.1.207").
  const std::size_t from = begin > 48 ? begin - 48 : 0;
  std::string before(text.substr(from, begin - from));
  for (char& c : before) c = lower(c);
  const std::size_t line = before.find_last_of('\n');
  if (line != std::string::npos) before.erase(0, line + 1);
  return before.find("version") != std::string::npos;
}

void find_ipv4(std::string_view text, std::vector<IdentityMatch>& out) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!is_digit(text[at]) || word_before(text, at)) continue;
    if (at > 0 && text[at - 1] == '.') continue;
    std::array<int, 4> parts{};
    const std::size_t end = ipv4_end(text, at, parts);
    if (end == std::string_view::npos) {
      while (at + 1 < text.size() && (is_digit(text[at + 1]) || text[at + 1] == '.')) ++at;
      continue;
    }
    const bool nobody = parts[0] == 0 || parts[0] == 127 || parts[0] == 255;
    if (!nobody && !looks_like_version(text, at)) out.push_back({at, end, IdentityKind::ip});
    at = end;
  }
}

// A run of hexadecimal digits joined by one separator: the number of groups and their widths.
struct HexGroups {
  std::size_t end = 0;
  std::vector<std::size_t> widths;  // 0 for an empty group (the "::" of IPv6)
};

HexGroups hex_groups(std::string_view text, std::size_t begin, char separator) {
  HexGroups groups;
  std::size_t at = begin;
  std::size_t width = 0;
  for (; at < text.size(); ++at) {
    if (is_hex(text[at])) {
      ++width;
    } else if (text[at] == separator) {
      groups.widths.push_back(width);
      width = 0;
    } else {
      break;
    }
  }
  groups.widths.push_back(width);
  groups.end = at;
  return groups;
}

bool all_width(const std::vector<std::size_t>& widths, std::size_t width) {
  for (const std::size_t w : widths) {
    if (w != width) return false;
  }
  return true;
}

bool is_ipv6(std::string_view candidate, const std::vector<std::size_t>& widths) {
  const std::size_t gap = candidate.find("::");
  if (gap != std::string_view::npos && candidate.find("::", gap + 1) != std::string_view::npos) return false;
  std::size_t filled = 0;
  for (const std::size_t w : widths) {
    if (w > 4) return false;
    if (w > 0) ++filled;
  }
  if (gap == std::string_view::npos) return widths.size() == 8 && filled == 8;
  // "fe80::1" names an interface; "::1" and "::" name nobody.
  return filled >= 2 && filled <= 7;
}

void find_macs_and_ipv6(std::string_view text, std::vector<IdentityMatch>& out) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!(is_hex(text[at]) || text[at] == ':') || word_before(text, at)) continue;
    if (at > 0 && (text[at - 1] == ':' || text[at - 1] == '-' || text[at - 1] == '.')) continue;
    std::size_t skip_to = at;
    for (const char separator : {'-', ':'}) {
      const HexGroups groups = hex_groups(text, at, separator);
      std::size_t end = groups.end;
      std::vector<std::size_t> widths = groups.widths;
      // A trailing separator belongs to the sentence ("MAC 3C-A6-2F-11-8E-D4:").
      if (end > at && text[end - 1] == separator && widths.back() == 0 && text.substr(at, end - at).find("::") == std::string_view::npos) {
        --end;
        widths.pop_back();
      }
      if (end == at || word_after(text, end)) continue;
      if (end < text.size() && (text[end] == '-' || text[end] == '.' || text[end] == ':')) continue;
      if (widths.size() == 6 && all_width(widths, 2)) {
        out.push_back({at, end, IdentityKind::mac});
        skip_to = end;
      } else if (separator == ':' && is_ipv6(text.substr(at, end - at), widths)) {
        out.push_back({at, end, IdentityKind::ip});
        skip_to = end;
      }
    }
    at = skip_to;
  }
}

void find_sids(std::string_view text, std::vector<IdentityMatch>& out) {
  for (const std::string_view prefix : {std::string_view("S-1-5-21-"), std::string_view("S-1-12-1-")}) {
    for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
      if (word_before(text, at)) continue;
      std::size_t end = at + prefix.size();
      while (end < text.size() && (is_digit(text[end]) || text[end] == '-')) ++end;
      while (text[end - 1] == '-') --end;
      if (end == at + prefix.size() - 1 || word_after(text, end)) continue;
      out.push_back({at, end, IdentityKind::sid});
    }
  }
}

bool name_char(char c) { return is_word(c) || c == '.' || c == '-' || c == '$'; }

void find_profile_users(std::string_view text, std::vector<IdentityMatch>& out) {
  static constexpr std::array<std::string_view, 5> kShared{"public", "default", "default user", "all users", "defaultapppool"};
  std::string lowered(text);
  for (char& c : lowered) c = lower(c);
  for (const char slash : {'\\', '/'}) {
    const std::string marker = std::string(1, slash) + "users" + slash;
    for (std::size_t at = lowered.find(marker); at != std::string::npos; at = lowered.find(marker, at + 1)) {
      const std::size_t begin = at + marker.size();
      std::size_t end = begin;
      while (end < text.size() && (name_char(text[end]) || text[end] == ' ')) ++end;
      // A folder name may hold spaces ("C:\Users\Jane Doe\Desktop"); at the end of a path the
      // next word belongs to the sentence.
      if (end >= text.size() || (text[end] != '\\' && text[end] != '/')) {
        const std::size_t space = text.find(' ', begin);
        if (space != std::string_view::npos && space < end) end = space;
      }
      while (end > begin && text[end - 1] == ' ') --end;
      if (end == begin) continue;
      bool shared = false;
      for (const std::string_view name : kShared) shared = shared || iequals(text.substr(begin, end - begin), name);
      if (!shared) out.push_back({begin, end, IdentityKind::user});
    }
  }
}

void find_domain_users(std::string_view text, std::vector<IdentityMatch>& out) {
  for (std::size_t slash = text.find('\\'); slash != std::string_view::npos; slash = text.find('\\', slash + 1)) {
    std::size_t begin = slash;
    while (begin > 0 && (is_word(text[begin - 1]) || text[begin - 1] == '-' || text[begin - 1] == '.')) --begin;
    std::size_t end = slash + 1;
    while (end < text.size() && name_char(text[end])) ++end;
    while (end > slash + 1 && text[end - 1] == '.') --end;
    if (begin == slash || end == slash + 1) continue;
    const std::string_view before = text.substr(0, begin);
    bool introduced = false;
    for (const std::string_view word : {"for ", "user ", "account ", "by ", "user: ", "username: "}) {
      introduced = introduced || iends_with(before, word);
    }
    if (!introduced) continue;
    out.push_back({begin, slash, IdentityKind::domain});
    out.push_back({slash + 1, end, IdentityKind::user});
  }
}

void find_devices(std::string_view text, std::vector<IdentityMatch>& out) {
  std::string lowered(text);
  for (char& c : lowered) c = lower(c);
  for (std::size_t at = lowered.find("device "); at != std::string::npos; at = lowered.find("device ", at + 1)) {
    const std::size_t open = at + 7;
    if (open >= text.size() || (text[open] != '\'' && text[open] != '"')) continue;
    const std::size_t close = text.find(text[open], open + 1);
    if (close == std::string_view::npos || close == open + 1) continue;
    out.push_back({open + 1, close, IdentityKind::device});
    // "'iPhone 15' (DPQZ7W0X1Y2Z3A4B5C6D)": the device's identifier.
    if (close + 2 < text.size() && text[close + 1] == ' ' && text[close + 2] == '(') {
      const std::size_t begin = close + 3;
      std::size_t end = begin;
      while (end < text.size() && is_word(text[end])) ++end;
      if (end < text.size() && text[end] == ')' && end - begin >= 8) out.push_back({begin, end, IdentityKind::device_id});
    }
  }
}

}  // namespace

std::vector<IdentityMatch> find_identity_shapes(std::string_view text) {
  std::vector<IdentityMatch> found;
  find_emails(text, found);
  find_sids(text, found);
  find_macs_and_ipv6(text, found);
  find_ipv4(text, found);
  find_profile_users(text, found);
  find_domain_users(text, found);
  find_devices(text, found);
  return found;
}

}  // namespace sorrel
