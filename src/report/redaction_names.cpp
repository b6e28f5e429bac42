#include <array>

#include "report/redaction_scan.h"
#include "report/unicode_text.h"

namespace sorrel::shapes {
namespace {

// Prefixes of "X\..." that are paths, roots or built-in authorities, never a domain.
bool never_a_domain(const std::string& folded_name) {
  // rfind from position 0 can match only at the start, so this is a prefix test
  // ("hkey_local_machine" passes); the names in the list must match whole.
  return folded_name.rfind("hkey_", 0) == 0 ||
         name_in(folded_name,
                 {"hklm",     "hkcu",    "hkcr",     "hku",         "hkcc",     "software", "system",  "authority",
                  "builtin",  "service", "apppool",  "workgroup",   "registry", "machine",  "drivers", "device",
                  "global??", "windows", "system32", "programdata", "users",    "microsoft"});
}

// Labels whose value is an identity, with spaces and underscores taken out.
struct Label {
  // Compared with a lowered label, so an entry with a capital, a space or "_" would never match.
  std::string_view name;
  IdentityKind kind;
};
// The size is written out: an added label needs a higher number, and an entry too few would leave
// an empty name, which has no last letter for kLabelEnds to read.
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

// The last letters of the labels (and "_", which a label may end with): a ":" after any other
// byte, such as the digits of a time, is no label's.
constexpr std::array<bool, 256> kLabelEnds = [] {
  // Built from kLabels, so a new label extends it by itself; with these it holds d, e, n, r, s, x
  // and "_". Look it up with a lowered byte.
  std::array<bool, 256> ends{};
  for (const Label& label : kLabels) ends[static_cast<unsigned char>(label.name.back())] = true;
  ends['_'] = true;
  return ends;
}();

}  // namespace

void find_profile_users(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::string_view marker : {std::string_view("\\users\\"), std::string_view("/users/")}) {
    const char separator = marker[0];
    for (const std::size_t at : scan.marks.slashes) {
      // The size test comes first: it keeps the look at the next byte inside the text. The "u"
      // then rules out most slashes before the full comparison.
      if (at + marker.size() > text.size() || scan.lowered[at + 1] != 'u' ||
          scan.lowered.compare(at, marker.size(), marker) != 0)
        continue;
      // Both markers are 7 bytes long.
      std::size_t begin = at + 7;
      if (begin < text.size() && text[begin] == separator) ++begin;  // "C:\\Users\\jsmith" in JSON
      std::size_t end = begin;
      while (end < text.size() && (name_byte(text[end]) || text[end] == ' ' || text[end] == '\'')) ++end;
      // A folder name may hold spaces ("C:\Users\Jane Doe\Desktop"); at the end of a path the
      // next word belongs to the sentence.
      if (end >= text.size() || (text[end] != '\\' && text[end] != '/')) {
        // "C:\Users\jane logged on" is first read as "jane logged on", which no separator ends,
        // and is then cut to "jane".
        const std::size_t space = text.substr(begin, end - begin).find(' ');
        if (space != npos) end = begin + space;
      }
      while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '.')) --end;
      if (end == begin) continue;
      // Folded because the built-in names are compared in that form; the span keeps the offsets of
      // the text as written.
      const std::string name = folded(text.substr(begin, end - begin));
      if (is_builtin_name(name) || name_in(name, {"default user", "all users", "defaultapppool"})) continue;
      scan.out.push_back({begin, end, IdentityKind::user, SpanRole::identity, true});
    }
  }
}

// Handles each run of backslashes once, from its first one, and lets its length decide: two or
// four at the start of a token open a UNC path, one or two after a name may join a domain and a
// user, and other runs are passed over.
void find_accounts_and_unc_hosts(Scan& scan) {
  const std::string_view text = scan.text;
  std::size_t skip_to = 0;  // a run of backslashes or an account read as a whole is passed over
  for (std::size_t slash : scan.marks.slashes) {
    if (slash < skip_to || text[slash] != '\\') continue;
    std::size_t run = slash;
    while (run < text.size() && text[run] == '\\') ++run;
    const std::size_t slashes = run - slash;
    // Tells the two readings of a double backslash apart: "CORP\\jsmith" in JSON has a name byte
    // before it and goes on as an account.
    const bool token_start = slash == 0 || !name_byte(text[slash - 1]);
    if (token_start && (slashes == 2 || slashes == 4)) {
      // \\FILESRV01\share (or \\\\FILESRV01\\share inside JSON)
      std::size_t end = run;
      while (end < text.size() && name_byte(text[end]) && text[end] != '$') ++end;
      while (end > run && text[end - 1] == '.') --end;
      const std::string_view host = text.substr(run, end - run);
      // all_of holds for an empty range, so emptiness is tested apart. Digits and dots alone are
      // an address, not a host name.
      const bool address =
          !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return is_digit(c) || c == '.'; });
      if (!host.empty() && !address && (end == text.size() || !name_byte(text[end]))) {
        scan.out.push_back({run, end, IdentityKind::host, SpanRole::identity, true});
      }
      // Only the run is passed over. In "\\FILESRV01\share" the backslash before "share" is met
      // next, and the path test below drops it because a backslash stands before "FILESRV01".
      skip_to = run;
      continue;
    }
    if (slashes > 2) {
      skip_to = run;
      continue;
    }
    // A "$" ends the domain but may be part of the user, as in the computer account "CORP\PC01$".
    std::size_t begin = slash;
    while (begin > 0 && (name_byte(text[begin - 1]) && text[begin - 1] != '$')) --begin;
    std::size_t end = run;
    while (end < text.size() && name_byte(text[end])) ++end;
    while (end > run && text[end - 1] == '.') --end;
    if (begin == slash || end == run) {
      skip_to = run;
      continue;
    }
    // A path: more after the name, or more before the domain.
    const bool path = (end < text.size() && (text[end] == '\\' || text[end] == '/')) ||
                      (begin > 0 && (text[begin - 1] == '\\' || text[begin - 1] == '/' || text[begin - 1] == ':'));
    const std::string domain = folded(text.substr(begin, slash - begin));
    if (path || never_a_domain(domain) || is_builtin_name(domain)) {
      skip_to = run;
      continue;
    }
    // Lowering keeps offsets, so `begin` fits both texts. The words carry their space or "=", so
    // they must touch the domain.
    const std::string_view before = scan.lowered.substr(0, begin);
    bool introduced = false;
    for (const std::string_view word : {"for ", "user ", "account ", "by ", "user: ", "username: ", "attempt: ",
                                        "logon: ", "as ", "account name: ", "owner: ", "user=", "account: "}) {
      introduced = introduced || ends_with(before, word);
    }
    // NetBIOS domains are written in capitals ("Logon attempt: CORP\kwagner").
    const std::string_view name = text.substr(begin, slash - begin);
    // A NetBIOS name has at most 15 characters, counted here in bytes. "CORP" passes, "Corp" fails
    // on its small letters, and "2024" fails for want of a capital; a non-ASCII byte counts as
    // one, whatever its case.
    const bool capitals = name.size() <= 15 && std::none_of(name.begin(), name.end(), is_lower) &&
                          std::any_of(name.begin(), name.end(), [](char c) { return is_upper(c) || non_ascii(c); });
    if (introduced || capitals) {
      // Two spans, with the backslash left between them: "CORP\kwagner" gives [0, 4) and [5, 12).
      scan.out.push_back({begin, slash, IdentityKind::domain, SpanRole::identity, true});
      scan.out.push_back({run, end, IdentityKind::user, SpanRole::identity, true});
    }
    skip_to = run;
  }
}

// Works outwards from each ":" or "=": the label is read backwards, then the value forwards. A
// mark that fails a test is dropped and the next one tried.
void find_labelled_values(Scan& scan) {
  const std::string_view text = scan.text;
  const std::string_view lowered = scan.lowered;
  for (const std::size_t at : scan.marks.punctuation) {
    // The label: back past quotes and an ipconfig listing's dots, then letters, spaces, "_".
    std::size_t pos = at;
    // This limit and the 40 bytes below bound the work for each mark, so a long run of dots with
    // many marks stays linear.
    const std::size_t limit = at > 64 ? at - 64 : 0;
    while (pos > limit &&
           (text[pos - 1] == ' ' || text[pos - 1] == '.' || text[pos - 1] == '"' || text[pos - 1] == '\t'))
      --pos;
    if (pos == 0 || !kLabelEnds[static_cast<unsigned char>(lowered[pos - 1])]) continue;
    std::size_t begin = pos;
    while (begin > 0 && pos - begin < 40 &&
           (is_ascii_letter(text[begin - 1]) || text[begin - 1] == '_' || text[begin - 1] == ' '))
      --begin;
    if (begin == pos || word_before(text, begin)) continue;
    std::string label;
    // "Connection-specific DNS Suffix" is read back to the "-" and becomes "specificdnssuffix",
    // which ends with "dnssuffix".
    for (std::size_t i = begin; i < pos; ++i) {
      if (lowered[i] != ' ' && lowered[i] != '_') label += lowered[i];
    }
    const Label* found = nullptr;
    for (const Label& candidate : kLabels) {
      if (!ends_with(label, candidate.name)) continue;
      // The label's last word, not the end of another ("Subdomain"): a space, "_" or a capital before it.
      const std::size_t letters = candidate.name.size();
      // Walks back over the label's letters in the text, not counting spaces and "_", to where its
      // first word starts: for "Computer Name" twelve letters lead back across the space to the
      // "C".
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
    // A quoted value must close on its own line within the limit; otherwise the mark is dropped.
    if (value < text.size() && text[value] == '"') {
      ++value;
      end = value;
      while (end < text.size() && end - value < 128 && text[end] != '"' && text[end] != '\n') ++end;
      if (end >= text.size() || text[end] != '"') continue;
    } else {
      // "Hostname: PC01 is up" gives "PC01", while "Owner: Jane Doe" keeps both words.
      const bool one_word = found->kind == IdentityKind::host || found->kind == IdentityKind::domain;
      while (end < text.size() && end - value < 128 && text[end] != '\r' && text[end] != '\n' && text[end] != ',' &&
             text[end] != ';' && text[end] != '"' && !(one_word && (text[end] == ' ' || text[end] == '\t'))) {
        ++end;
      }
    }
    while (end > value && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '\t')) --end;
    // A value that still fills the limit is dropped whole rather than cut.
    if (end == value || end - value >= 128) continue;
    const std::string_view shown = text.substr(value, end - value);
    // These belong to paths, URLs and accounts: "Owner: CORP\jsmith" is left to
    // find_accounts_and_unc_hosts, where "owner: " introduces it.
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
  for (const std::size_t open : scan.marks.quotes) {
    // At least 7 bytes must precede the quote for the look back at "device ". Closing quotes are
    // in the list too, and this test passes over those.
    if (open < 7 || scan.lowered[open - 1] != ' ' || scan.lowered.compare(open - 7, 7, "device ") != 0) continue;
    if (open >= text.size() || (text[open] != '\'' && text[open] != '"')) continue;
    // Only the same kind of quote closes the name, so the apostrophe in "Jane's iPhone" does not
    // end it.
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
      // Eight bytes or more, closed at once by ")": a short remark such as "(offline)", with seven
      // letters, is no identifier.
      if (end < text.size() && text[end] == ')' && end - begin >= 8) {
        scan.out.push_back({begin, end, IdentityKind::device_id, SpanRole::identity, true});
      }
    }
  }
}

}  // namespace sorrel::shapes
