#include "report/redaction.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "report/redaction_patterns.h"

namespace sorrel {
namespace {

std::string to_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Names that Windows gives every computer: replacing them would blur the reports and hide nobody.
bool is_builtin_name(const std::string& lowered) {
  static constexpr std::array<std::string_view, 15> kBuiltin{
      "system",        "local service", "network service", "localservice",   "networkservice",
      "systemprofile", "public",        "default",         "workgroup",      "nt authority",
      "builtin",       "administrator", "administrators",  "guest",          "n/a"};
  return std::find(kBuiltin.begin(), kBuiltin.end(), lowered) != kBuiltin.end();
}

// The form under which two spellings of one value share a token.
std::string normalised(IdentityKind kind, std::string_view value) {
  std::string key = to_lower(value);
  if (kind == IdentityKind::mac) std::replace(key.begin(), key.end(), ':', '-');
  return key;
}

}  // namespace

std::string_view identity_kind_name(IdentityKind kind) {
  switch (kind) {
    case IdentityKind::user: return "user";
    case IdentityKind::host: return "host";
    case IdentityKind::domain: return "domain";
    case IdentityKind::email: return "email";
    case IdentityKind::ip: return "ip";
    case IdentityKind::mac: return "mac";
    case IdentityKind::sid: return "sid";
    case IdentityKind::device: return "device";
    case IdentityKind::device_id: return "device-id";
  }
  return "value";
}

Redactor::Redactor(std::vector<std::string> kept) {
  for (const std::string& text : kept) {
    if (!text.empty()) kept_.push_back(to_lower(text));
  }
}

void Redactor::keep(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!text.empty()) kept_.push_back(to_lower(text));
}

void Redactor::add_identity(IdentityKind kind, const std::string& value) {
  std::lock_guard lock(mutex_);
  add_literal_locked(kind, value);
}

void Redactor::add_literal_locked(IdentityKind kind, const std::string& value) {
  std::string lowered = to_lower(value);
  while (!lowered.empty() && lowered.back() == ' ') lowered.pop_back();
  if (lowered.size() < 2 || is_builtin_name(lowered)) return;
  if (std::find(kept_.begin(), kept_.end(), lowered) != kept_.end()) return;
  for (const Literal& literal : literals_) {
    if (literal.lower == lowered) return;
  }
  literals_.push_back({lowered, kind});
  // Longest first, so "LAPTOP-JS4821" wins over a user named "JS4821".
  std::stable_sort(literals_.begin(), literals_.end(),
                   [](const Literal& a, const Literal& b) { return a.lower.size() > b.lower.size(); });
  token_locked(kind, value);
}

std::string Redactor::token_locked(IdentityKind kind, std::string_view value) {
  const auto key = std::make_pair(static_cast<int>(kind), normalised(kind, value));
  if (const auto found = tokens_.find(key); found != tokens_.end()) return found->second;
  const std::string token = std::string(identity_kind_name(kind)) + "-" + std::to_string(++counters_[static_cast<int>(kind)]);
  tokens_.emplace(key, token);
  map_.emplace_back(token, std::string(value));
  return token;
}

std::vector<Redactor::Span> Redactor::find_spans(std::string_view text) {
  std::vector<Span> spans;
  const std::string lowered = to_lower(text);
  for (const std::string& kept : kept_) {
    for (std::size_t at = lowered.find(kept); at != std::string::npos; at = lowered.find(kept, at + 1)) {
      spans.push_back({at, at + kept.size(), IdentityKind::host, true});
    }
  }
  for (const IdentityMatch& match : find_identity_shapes(text)) {
    spans.push_back({match.begin, match.end, match.kind, false});
    // Users, domains and devices also stand alone elsewhere ("Username: jsmith").
    if (match.kind == IdentityKind::user || match.kind == IdentityKind::domain || match.kind == IdentityKind::device) {
      add_literal_locked(match.kind, std::string(text.substr(match.begin, match.end - match.begin)));
    }
  }
  for (const Literal& literal : literals_) {
    for (std::size_t at = lowered.find(literal.lower); at != std::string::npos;
         at = lowered.find(literal.lower, at + 1)) {
      const std::size_t end = at + literal.lower.size();
      if ((at > 0 && is_word(text[at - 1])) || (end < text.size() && is_word(text[end]))) continue;
      spans.push_back({at, end, literal.kind, false});
    }
  }
  // Kept texts first, then the earliest, then the longest; a span that overlaps a chosen one is dropped.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    if (a.keep != b.keep) return a.keep;
    if (a.begin != b.begin) return a.begin < b.begin;
    return a.end > b.end;
  });
  std::vector<Span> chosen;
  for (const Span& span : spans) {
    const bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const Span& other) {
      return span.begin < other.end && other.begin < span.end;
    });
    if (!overlaps) chosen.push_back(span);
  }
  std::sort(chosen.begin(), chosen.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  return chosen;
}

void Redactor::learn(std::string_view text) {
  std::lock_guard lock(mutex_);
  find_spans(text);
}

std::string Redactor::redact(std::string_view text) {
  std::lock_guard lock(mutex_);
  const std::vector<Span> spans = find_spans(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const Span& span : spans) {
    if (span.keep) continue;
    out.append(text.substr(at, span.begin - at));
    out += token_locked(span.kind, text.substr(span.begin, span.end - span.begin));
    at = span.end;
  }
  out.append(text.substr(at));
  return out;
}

std::string Redactor::map_text() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [token, value] : map_) text += token + "\t" + value + "\r\n";
  return text;
}

std::string Redactor::token_of(IdentityKind kind, const std::string& value) const {
  std::lock_guard lock(mutex_);
  const auto found = tokens_.find(std::make_pair(static_cast<int>(kind), normalised(kind, value)));
  return found == tokens_.end() ? std::string() : found->second;
}

}  // namespace sorrel
