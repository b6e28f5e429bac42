#include "report/redaction_patterns.h"

#include <algorithm>
#include <array>
#include <string>

#include "report/redaction_scan.h"
#include "report/unicode_text.h"

namespace sorrel {
namespace {

using namespace redaction_scan;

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

// --- names in context --------------------------------------------------------------------------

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
