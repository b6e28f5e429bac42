#include "report/redaction_patterns.h"

#include <algorithm>
#include <array>
#include <string>

#include "report/unicode_text.h"

namespace sorrel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
char lower(char c) { return is_upper(c) ? static_cast<char>(c + 32) : c; }
// Bytes of a name: letters and digits of any script, and the punctuation account and host names use.
bool name_byte(char c) {
  return non_ascii(c) || is_ascii_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '-' || c == '$';
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Scan {
  std::string_view text;
  std::string lowered;  // ASCII letters lowered, same offsets
  std::vector<IdentityMatch>& out;
};

// --- e-mail, UPN and credentials --------------------------------------------------------------

bool local_byte(char c) { return name_byte(c) || c == '%' || c == '+' || c == '\''; }
bool domain_byte(char c) { return non_ascii(c) || is_ascii_letter(c) || is_digit(c) || c == '-' || c == '.'; }

void find_url_credentials(Scan& scan) {
  const std::string_view text = scan.text;
  for (std::size_t at = text.find("://"); at != npos; at = text.find("://", at + 3)) {
    const std::size_t begin = at + 3;
    std::size_t end = begin;
    while (end < text.size() && end - begin < 512) {
      const char c = text[end];
      if (c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || c == ' ' || c == '\t' || c == '\r' ||
          c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>') {
        break;
      }
      ++end;
    }
    if (end < text.size() && text[end] == '@' && end > begin)
      scan.out.push_back({begin, end + 1, IdentityKind::user, SpanRole::removed});
  }
}

void find_emails(Scan& scan) {
  const std::string_view text = scan.text;
  for (std::size_t at = text.find('@'); at != npos; at = text.find('@', at + 1)) {
    std::size_t begin = at;
    while (begin > 0 && local_byte(text[begin - 1])) --begin;
    // "svc:Passw0rd@proxy:3128": a proxy setting's credentials, not an address; a password may
    // hold any character but a space or a quote.
    std::size_t token = at;
    while (token > 0 && at - token < 256) {
      const char c = text[token - 1];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>' ||
          c == ';' || c == ',' || c == '=' || c == '/' || c == '@' || c == '(' || c == '[') {
        break;
      }
      --token;
    }
    if (const std::size_t colon = text.find(':', token); colon < at && colon > token) {
      const std::string_view user = text.substr(token, colon - token);
      const std::string scheme = scan.lowered.substr(token, colon - token);
      const bool address_scheme = scheme == "mailto" || scheme == "sip" || scheme == "sips" || scheme == "smtp";
      if (!address_scheme && std::all_of(user.begin(), user.end(), local_byte)) {
        scan.out.push_back({token, at + 1, IdentityKind::user, SpanRole::removed});
        continue;
      }
    }
    std::size_t end = at + 1;
    while (end < text.size() && domain_byte(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;  // sentence end
    while (begin < at && (text[begin] == '.' || text[begin] == '\'')) ++begin;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    const std::size_t dot = domain.rfind('.');
    if (begin == at || dot == npos || dot == 0 || dot + 2 > domain.size()) continue;
    scan.out.push_back({begin, end, IdentityKind::email});
    scan.out.push_back({begin, at, IdentityKind::user, SpanRole::learn_only, true});
  }
}

// --- SIDs and GUIDs ---------------------------------------------------------------------------

void find_sids(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::string_view prefix : {std::string_view("s-1-5-21-"), std::string_view("s-1-12-1-")}) {
    for (std::size_t at = scan.lowered.find(prefix); at != npos; at = scan.lowered.find(prefix, at + 1)) {
      if (word_before(text, at)) continue;
      std::size_t end = at + prefix.size();
      while (end < text.size() && (is_digit(text[end]) || text[end] == '-')) ++end;
      while (end > at + prefix.size() && text[end - 1] == '-') --end;
      if (end == at + prefix.size()) continue;
      // A suffix such as "_Classes" follows the SID; its digits are the person.
      scan.out.push_back({at, end, IdentityKind::sid});
    }
  }
}

bool hex_run(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_hex(text[i])) return false;
  }
  return true;
}

// 8-4-4-4-12 hexadecimal digits at `at`.
bool guid_at(std::string_view text, std::size_t at) {
  static constexpr std::array<std::size_t, 5> kWidths{8, 4, 4, 4, 12};
  std::size_t pos = at;
  for (std::size_t part = 0; part < kWidths.size(); ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '-') return false;
      ++pos;
    }
    if (!hex_run(text, pos, kWidths[part])) return false;
    pos += kWidths[part];
  }
  return !word_after(text, pos);
}

// --- MAC and IP addresses -----------------------------------------------------------------------

// Where an address may start: not inside a word, and not the continuation of a run of groups
// ("10:40:29", "3C-A6-..."), though a label's colon may come right before it ("Address:fe80::1").
bool continues_groups(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  const char before = text[at - 1];
  if (before != ':' && before != '-' && before != '.') return false;
  return at >= 2 && (is_hex(text[at - 2]) || text[at - 2] == ':' || text[at - 2] == '-' || text[at - 2] == '.');
}

// The end of an address is clear when no word goes on, and a "." or ":" after it ends a sentence
// or introduces a port rather than more groups.
bool address_ends(std::string_view text, std::size_t end, bool allow_colon_number) {
  if (word_after(text, end)) return false;
  if (end + 1 < text.size() && (text[end] == '-' || text[end] == '.' || text[end] == ':') && is_hex(text[end + 1])) {
    return allow_colon_number && text[end] == ':' && is_digit(text[end + 1]);
  }
  return true;
}

std::size_t mac_end(std::string_view text, std::size_t at) {
  // 3C-A6-2F-11-8E-D4, 3c:a6:2f:11:8e:d4
  if (at + 17 <= text.size() && (text[at + 2] == '-' || text[at + 2] == ':')) {
    const char separator = text[at + 2];
    bool ok = true;
    for (std::size_t group = 0; group < 6 && ok; ++group) {
      ok = hex_run(text, at + group * 3, 2) && (group == 5 || text[at + group * 3 + 2] == separator);
    }
    if (ok && address_ends(text, at + 17, false)) return at + 17;
  }
  // 3ca6.2f11.8ed4
  if (at + 14 <= text.size() && hex_run(text, at, 4) && text[at + 4] == '.' && hex_run(text, at + 5, 4) &&
      text[at + 9] == '.' && hex_run(text, at + 10, 4) && address_ends(text, at + 14, false)) {
    return at + 14;
  }
  // 3CA62F118ED4: digits and letters, else it is a number or a word.
  if (hex_run(text, at, 12) && !word_after(text, at + 12)) {
    bool digit = false;
    bool letter = false;
    for (std::size_t i = at; i < at + 12; ++i) (is_digit(text[i]) ? digit : letter) = true;
    if (digit && letter) return at + 12;
  }
  return npos;
}

std::size_t ipv4_end(std::string_view text, std::size_t begin, std::array<int, 4>& parts) {
  std::size_t at = begin;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return npos;
      ++at;
    }
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && is_digit(text[at]) && at - start < 4) value = value * 10 + (text[at++] - '0');
    if (at == start || at - start > 3 || value > 255) return npos;
    parts[part] = value;
  }
  if (word_after(text, at)) return npos;
  if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) return npos;
  return at;
}

std::size_t ipv6_end(std::string_view text, std::size_t at) {
  std::size_t pos = at;
  std::size_t groups = 0;
  bool gap = false;
  bool digit = false;
  std::size_t end = npos;
  if (pos + 1 < text.size() && text[pos] == ':' && text[pos + 1] == ':') {
    gap = true;
    pos += 2;
    end = pos;
  }
  while (pos < text.size() && groups < 8) {
    std::size_t stop = pos;
    while (stop < text.size() && is_hex(text[stop]) && stop - pos <= 4) ++stop;
    const std::size_t width = stop - pos;
    if (width == 0) break;
    if (width > 4) return npos;
    if (stop < text.size() && text[stop] == '.' && std::all_of(text.begin() + pos, text.begin() + stop, is_digit)) {
      // An IPv4 tail ("::ffff:10.1.2.3"); else the dot ends a sentence.
      std::array<int, 4> parts{};
      const std::size_t tail = ipv4_end(text, pos, parts);
      if (tail != npos) {
        groups += 2;
        digit = true;
        end = tail;
        break;
      }
    }
    for (std::size_t i = pos; i < stop; ++i) digit = digit || is_digit(text[i]);
    ++groups;
    pos = stop;
    end = pos;
    if (pos < text.size() && text[pos] == ':') {
      if (pos + 1 < text.size() && text[pos + 1] == ':') {
        if (gap) break;
        gap = true;
        pos += 2;
        end = pos;
      } else {
        ++pos;
      }
    } else {
      break;
    }
  }
  if (end == npos || !digit) return npos;
  if (gap ? (groups < 2 || groups > 7) : groups != 8) return npos;
  if (!address_ends(text, end, true)) return npos;
  return end;
}

// The word before `at`, past separators and a registry listing's type ("DisplayVersion : (REG_SZ) ").
bool after_version_word(Scan& scan, std::size_t at) {
  const std::string_view lowered = scan.lowered;
  std::size_t pos = at;
  const std::size_t limit = at > 64 ? at - 64 : 0;
  while (pos > limit) {
    const char c = lowered[pos - 1];
    if (c == ' ' || c == '\t' || c == ':' || c == '=' || c == '"' || c == '\'' || c == '(' || c == ')') {
      --pos;
    } else if (pos >= 6 && lowered.substr(pos - 6, 6) == "reg_sz") {
      pos -= 6;
    } else {
      break;
    }
  }
  std::size_t begin = pos;
  while (begin > 0 && pos - begin < 40 && (is_ascii_letter(lowered[begin - 1]) || lowered[begin - 1] == '_')) --begin;
  const std::string_view word = lowered.substr(begin, pos - begin);
  return ends_with(word, "version") || word == "ver" || ends_with(word, "_version");
}

void find_addresses(Scan& scan) {
  const std::string_view text = scan.text;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool colon_start = c == ':' && at + 1 < text.size() && text[at + 1] == ':';
    if (!is_hex(c) && !colon_start) continue;
    if (word_before(text, at)) continue;
    const bool continuation = continues_groups(text, at);
    if (is_hex(c) && !continuation && guid_at(text, at)) {
      scan.out.push_back({at, at + 36, IdentityKind::ip, SpanRole::kept});
      at += 35;
      continue;
    }
    if (const std::size_t end = continuation ? npos : mac_end(text, at); end != npos) {
      scan.out.push_back({at, end, IdentityKind::mac});
      at = end - 1;
      continue;
    }
    if (const std::size_t end = continuation ? npos : ipv6_end(text, at); end != npos) {
      scan.out.push_back({at, end, IdentityKind::ip});
      at = end - 1;
      continue;
    }
    // Dotted decimals cannot continue a run of hexadecimal groups: "src:10.1.2.3" is an address.
    if (!is_digit(c) || (at > 0 && text[at - 1] == '.')) continue;
    std::array<int, 4> parts{};
    const std::size_t end = ipv4_end(text, at, parts);
    if (end == npos) continue;
    const bool nobody = parts[0] == 0 || parts[0] == 127 || parts[0] == 255;
    if (!nobody) {
      scan.out.push_back(
          {at, end, IdentityKind::ip, after_version_word(scan, at) ? SpanRole::kept : SpanRole::identity});
    }
    at = end - 1;
  }
}

// --- names in context --------------------------------------------------------------------------

bool name_in(std::string_view folded_name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), folded_name) != names.end();
}

void find_profile_users(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::string_view marker : {std::string_view("\\users\\"), std::string_view("/users/")}) {
    for (std::size_t at = scan.lowered.find(marker); at != npos; at = scan.lowered.find(marker, at + 1)) {
      std::size_t begin = at + marker.size();
      if (begin < text.size() && text[begin] == marker[0]) ++begin;  // "C:\\Users\\jsmith" in JSON
      std::size_t end = begin;
      while (end < text.size() && (name_byte(text[end]) || text[end] == ' ' || text[end] == '\'')) ++end;
      // A folder name may hold spaces ("C:\Users\Jane Doe\Desktop"); at the end of a path the
      // next word belongs to the sentence.
      if (end >= text.size() || (text[end] != '\\' && text[end] != '/')) {
        const std::size_t space = text.find(' ', begin);
        if (space != npos && space < end) end = space;
      }
      while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '.')) --end;
      if (end == begin) continue;
      const std::string name = folded(text.substr(begin, end - begin));
      if (is_builtin_name(name) || name_in(name, {"default user", "all users", "defaultapppool"})) continue;
      scan.out.push_back({begin, end, IdentityKind::user, SpanRole::identity, true});
    }
  }
}

// Prefixes of "X\..." that are paths, roots or built-in authorities, never a domain.
bool never_a_domain(const std::string& folded_name) {
  return folded_name.rfind("hkey_", 0) == 0 ||
         name_in(folded_name,
                 {"hklm",     "hkcu",    "hkcr",     "hku",         "hkcc",     "software", "system",  "authority",
                  "builtin",  "service", "apppool",  "workgroup",   "registry", "machine",  "drivers", "device",
                  "global??", "windows", "system32", "programdata", "users",    "microsoft"});
}

void find_accounts_and_unc_hosts(Scan& scan) {
  const std::string_view text = scan.text;
  for (std::size_t slash = text.find('\\'); slash != npos; slash = text.find('\\', slash + 1)) {
    std::size_t run = slash;
    while (run < text.size() && text[run] == '\\') ++run;
    const std::size_t slashes = run - slash;
    const bool token_start = slash == 0 || !name_byte(text[slash - 1]);
    if (token_start && (slashes == 2 || slashes == 4)) {
      // \\FILESRV01\share (or \\\\FILESRV01\\share inside JSON)
      std::size_t end = run;
      while (end < text.size() && name_byte(text[end]) && text[end] != '$') ++end;
      while (end > run && text[end - 1] == '.') --end;
      const std::string_view host = text.substr(run, end - run);
      const bool address =
          !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
      if (!host.empty() && !address && (end == text.size() || !name_byte(text[end]))) {
        scan.out.push_back({run, end, IdentityKind::host, SpanRole::identity, true});
      }
      slash = run - 1;
      continue;
    }
    if (slashes > 2) {
      slash = run - 1;
      continue;
    }
    std::size_t begin = slash;
    while (begin > 0 && (name_byte(text[begin - 1]) && text[begin - 1] != '$')) --begin;
    std::size_t end = run;
    while (end < text.size() && name_byte(text[end])) ++end;
    while (end > run && text[end - 1] == '.') --end;
    const std::size_t next = run - 1;
    if (begin == slash || end == run) {
      slash = next;
      continue;
    }
    // A path: more after the name, or more before the domain.
    const bool path = (end < text.size() && (text[end] == '\\' || text[end] == '/')) ||
                      (begin > 0 && (text[begin - 1] == '\\' || text[begin - 1] == '/' || text[begin - 1] == ':'));
    const std::string domain = folded(text.substr(begin, slash - begin));
    if (path || never_a_domain(domain) || is_builtin_name(domain)) {
      slash = next;
      continue;
    }
    const std::string_view before = std::string_view(scan.lowered).substr(0, begin);
    bool introduced = false;
    for (const std::string_view word : {"for ", "user ", "account ", "by ", "user: ", "username: ", "attempt: ",
                                        "logon: ", "as ", "account name: ", "owner: ", "user=", "account: "}) {
      introduced = introduced || ends_with(before, word);
    }
    // NetBIOS domains are written in capitals ("Logon attempt: CORP\kwagner").
    const std::string_view name = text.substr(begin, slash - begin);
    const bool capitals = name.size() <= 15 && std::none_of(name.begin(), name.end(), is_lower) &&
                          std::any_of(name.begin(), name.end(), [](char c) { return is_upper(c) || non_ascii(c); });
    if (introduced || capitals) {
      scan.out.push_back({begin, slash, IdentityKind::domain, SpanRole::identity, true});
      scan.out.push_back({run, end, IdentityKind::user, SpanRole::identity, true});
    }
    slash = next;
  }
}

// Labels whose value is an identity, with spaces and underscores taken out.
struct Label {
  std::string_view name;
  IdentityKind kind;
};
constexpr std::array<Label, 16> kLabels{{
    {"hostname", IdentityKind::host},
    {"computername", IdentityKind::host},
    {"computer", IdentityKind::host},
    {"machinename", IdentityKind::host},
    {"csname", IdentityKind::host},
    {"username", IdentityKind::user},
    {"accountname", IdentityKind::user},
    {"registeredowner", IdentityKind::user},
    {"owner", IdentityKind::user},
    {"userdomain", IdentityKind::domain},
    {"dnsdomain", IdentityKind::domain},
    {"domainname", IdentityKind::domain},
    {"dnssuffix", IdentityKind::domain},
    {"connectionspecificsuffix", IdentityKind::domain},
    {"ssid", IdentityKind::network},
    {"interfacealias", IdentityKind::network},
}};

void find_labelled_values(Scan& scan) {
  const std::string_view text = scan.text;
  const std::string_view lowered = scan.lowered;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ':' && text[at] != '=') continue;
    // The label: back past quotes and an ipconfig listing's dots, then letters, spaces, "_".
    std::size_t pos = at;
    const std::size_t limit = at > 64 ? at - 64 : 0;
    while (pos > limit &&
           (text[pos - 1] == ' ' || text[pos - 1] == '.' || text[pos - 1] == '"' || text[pos - 1] == '\t'))
      --pos;
    std::size_t begin = pos;
    while (begin > 0 && pos - begin < 40 &&
           (is_ascii_letter(text[begin - 1]) || text[begin - 1] == '_' || text[begin - 1] == ' '))
      --begin;
    if (begin == pos || word_before(text, begin)) continue;
    std::string label;
    for (std::size_t i = begin; i < pos; ++i) {
      if (lowered[i] != ' ' && lowered[i] != '_') label += lowered[i];
    }
    const Label* found = nullptr;
    for (const Label& candidate : kLabels) {
      if (!ends_with(label, candidate.name)) continue;
      // The label's last word, not the end of another ("Subdomain"): a space, "_" or a capital before it.
      const std::size_t letters = candidate.name.size();
      std::size_t i = pos;
      for (std::size_t seen = 0; i > begin && seen < letters; --i) {
        if (text[i - 1] != ' ' && text[i - 1] != '_') ++seen;
      }
      if (i == begin || text[i - 1] == ' ' || text[i - 1] == '_' || text[i - 1] == '"' || is_upper(text[i])) {
        found = &candidate;
        break;
      }
    }
    if (!found) continue;
    // The value: quoted, or up to the end of the line (the first space for a host or domain).
    std::size_t value = at + 1;
    while (value < text.size() && (text[value] == ' ' || text[value] == '\t')) ++value;
    std::size_t end = value;
    if (value < text.size() && text[value] == '"') {
      ++value;
      end = value;
      while (end < text.size() && end - value < 128 && text[end] != '"' && text[end] != '\n') ++end;
      if (end >= text.size() || text[end] != '"') continue;
    } else {
      const bool one_word = found->kind == IdentityKind::host || found->kind == IdentityKind::domain;
      while (end < text.size() && end - value < 128 && text[end] != '\r' && text[end] != '\n' && text[end] != ',' &&
             text[end] != ';' && text[end] != '"' && !(one_word && (text[end] == ' ' || text[end] == '\t'))) {
        ++end;
      }
    }
    while (end > value && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '\t')) --end;
    if (end == value || end - value >= 128) continue;
    const std::string_view shown = text.substr(value, end - value);
    if (shown.find_first_of("\\/:@{}[]<>|") != npos) continue;
    const bool has_name =
        std::any_of(shown.begin(), shown.end(), [](char c) { return is_ascii_letter(c) || non_ascii(c); });
    const std::string name = folded(shown);
    if (!has_name || is_builtin_name(name)) continue;
    // Status words and numbers after the label are no one's name ("Domain: True").
    if (name_in(name, {"true", "false", "enabled", "disabled", "yes", "no", "none", "null", "unknown", "not found",
                       "not configured", "not available", "not connected", "unavailable", "error", "failed", "n/a"})) {
      continue;
    }
    scan.out.push_back({value, end, found->kind, SpanRole::identity, true});
  }
}

void find_devices(Scan& scan) {
  const std::string_view text = scan.text;
  for (std::size_t at = scan.lowered.find("device "); at != npos; at = scan.lowered.find("device ", at + 1)) {
    const std::size_t open = at + 7;
    if (open >= text.size() || (text[open] != '\'' && text[open] != '"')) continue;
    std::size_t close = open + 1;
    while (close < text.size() && close - open < 256 && text[close] != text[open] && text[close] != '\n') ++close;
    if (close >= text.size() || text[close] != text[open] || close == open + 1) continue;
    scan.out.push_back({open + 1, close, IdentityKind::device, SpanRole::identity, true});
    // "'iPhone 15' (DPQZ7W0X1Y2Z3A4B5C6D)": the device's identifier.
    if (close + 2 < text.size() && text[close + 1] == ' ' && text[close + 2] == '(') {
      const std::size_t begin = close + 3;
      std::size_t end = begin;
      while (end < text.size() && end - begin < 128 &&
             (is_ascii_letter(text[end]) || is_digit(text[end]) || text[end] == '_'))
        ++end;
      if (end < text.size() && text[end] == ')' && end - begin >= 8) {
        scan.out.push_back({begin, end, IdentityKind::device_id, SpanRole::identity, true});
      }
    }
  }
}

}  // namespace

bool is_builtin_name(std::string_view folded_name) {
  return name_in(folded_name,
                 {"system", "local service", "network service", "localservice", "networkservice", "systemprofile",
                  "public", "default", "workgroup", "nt authority", "builtin", "administrator", "administrators",
                  "guest", "n/a", "defaultuser0", "wdagutilityaccount"});
}

bool is_common_word(std::string_view folded_name) {
  if (folded_name.size() <= 2 &&
      std::all_of(folded_name.begin(), folded_name.end(), [](char c) { return !non_ascii(c); })) {
    return true;
  }
  return is_builtin_name(folded_name) || name_in(folded_name, {"admin",
                                                               "user",
                                                               "users",
                                                               "test",
                                                               "tester",
                                                               "testing",
                                                               "demo",
                                                               "home",
                                                               "office",
                                                               "laptop",
                                                               "desktop",
                                                               "notebook",
                                                               "computer",
                                                               "workstation",
                                                               "server",
                                                               "client",
                                                               "local",
                                                               "localhost",
                                                               "domain",
                                                               "dev",
                                                               "lab",
                                                               "support",
                                                               "service",
                                                               "services",
                                                               "sales",
                                                               "finance",
                                                               "owner",
                                                               "student",
                                                               "kiosk",
                                                               "windows",
                                                               "microsoft",
                                                               "true",
                                                               "false",
                                                               "enabled",
                                                               "disabled",
                                                               "yes",
                                                               "none",
                                                               "null",
                                                               "unknown",
                                                               "wi-fi",
                                                               "wifi",
                                                               "wlan",
                                                               "ethernet",
                                                               "lan",
                                                               "internet",
                                                               "network",
                                                               "bluetooth",
                                                               "net",
                                                               "web",
                                                               "www",
                                                               "mail",
                                                               "api",
                                                               "proxy",
                                                               "info",
                                                               "sorrel",
                                                               "pc",
                                                               "it",
                                                               "hr",
                                                               "ethernet 2",
                                                               "local area connection",
                                                               "bluetooth network connection",
                                                               "the",
                                                               "and",
                                                               "for",
                                                               "noreply",
                                                               "no-reply",
                                                               "helpdesk",
                                                               "servicedesk",
                                                               "postmaster",
                                                               "webmaster",
                                                               "security",
                                                               "privacy",
                                                               "contact",
                                                               "hello",
                                                               "team",
                                                               "root",
                                                               "operator",
                                                               "backup",
                                                               "scanner",
                                                               "printer"});
}

std::vector<IdentityMatch> find_shapes(std::string_view text) {
  std::vector<IdentityMatch> found;
  Scan scan{text, std::string(text), found};
  for (char& c : scan.lowered) c = lower(c);
  find_url_credentials(scan);
  find_emails(scan);
  find_sids(scan);
  find_addresses(scan);
  find_profile_users(scan);
  find_accounts_and_unc_hosts(scan);
  find_labelled_values(scan);
  find_devices(scan);
  return found;
}

std::vector<IdentityMatch> find_identity_shapes(std::string_view text) {
  std::vector<IdentityMatch> shapes = find_shapes(text);
  std::erase_if(shapes, [](const IdentityMatch& match) { return match.role != SpanRole::identity; });
  return shapes;
}

}  // namespace sorrel
