#include "report/redaction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include "report/redaction_patterns.h"
#include "report/unicode_text.h"

namespace sorrel {

// Aho-Corasick over folded bytes: every occurrence of every name in one pass over the text.
class LiteralMatcher {
 public:
  explicit LiteralMatcher(const std::vector<std::string>& names, const std::vector<int>& ids) {
    nodes_.emplace_back();
    for (std::size_t i = 0; i < names.size(); ++i) {
      int state = 0;
      for (const char c : names[i]) {
        const int next = child_of(state, static_cast<unsigned char>(c));
        if (next >= 0) {
          state = next;
        } else {
          nodes_.emplace_back();
          nodes_[static_cast<std::size_t>(state)].children.emplace_back(static_cast<unsigned char>(c),
                                                                        static_cast<int>(nodes_.size() - 1));
          state = static_cast<int>(nodes_.size() - 1);
        }
      }
      nodes_[static_cast<std::size_t>(state)].outputs.push_back({ids[i], names[i].size()});
    }
    root_.fill(0);
    for (const auto& [c, next] : nodes_[0].children) root_[c] = next;
    std::deque<int> queue;
    for (const auto& [c, next] : nodes_[0].children) queue.push_back(next);
    while (!queue.empty()) {
      const int state = queue.front();
      queue.pop_front();
      for (const auto& [c, next] : nodes_[static_cast<std::size_t>(state)].children) {
        int fallback = nodes_[static_cast<std::size_t>(state)].fail;
        while (fallback != 0 && child(fallback, c) < 0) fallback = nodes_[static_cast<std::size_t>(fallback)].fail;
        const int target = child(fallback, c);
        nodes_[static_cast<std::size_t>(next)].fail = target >= 0 && target != next ? target : 0;
        const int fail = nodes_[static_cast<std::size_t>(next)].fail;
        nodes_[static_cast<std::size_t>(next)].dictionary = nodes_[static_cast<std::size_t>(fail)].outputs.empty()
                                                                ? nodes_[static_cast<std::size_t>(fail)].dictionary
                                                                : fail;
        queue.push_back(next);
      }
    }
  }

  // Calls found(id, end) for each occurrence ending before folded byte `end`.
  template <typename Found>
  void scan(std::string_view text, Found found) const {
    int state = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      while (state != 0 && child(state, c) < 0) state = nodes_[static_cast<std::size_t>(state)].fail;
      state = state == 0 ? root_[c] : child(state, c);
      if (state < 0) state = 0;
      for (int out = state; out > 0; out = nodes_[static_cast<std::size_t>(out)].dictionary) {
        for (const auto& [id, length] : nodes_[static_cast<std::size_t>(out)].outputs)
          found(id, at + 1 - length, at + 1);
      }
    }
  }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int>> children;
    int fail = 0;
    int dictionary = 0;  // the nearest state down the fail links with outputs
    std::vector<std::pair<int, std::size_t>> outputs;
  };
  // The state after `c`, or -1; the root's through its table once built.
  int child(int state, unsigned char c) const {
    if (state == 0) return root_[c] != 0 ? root_[c] : -1;
    return child_of(state, c);
  }
  int child_of(int state, unsigned char c) const {
    for (const auto& [key, next] : nodes_[static_cast<std::size_t>(state)].children) {
      if (key == c) return next;
    }
    return -1;
  }
  std::vector<Node> nodes_;
  std::array<int, 256> root_{};
};

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The 8 groups of an IPv6 address, so every spelling of one address shares a key.
std::string ipv6_key(std::string_view text) {
  std::vector<std::string> head;
  std::vector<std::string> tail;
  bool gap = false;
  std::string group;
  const auto flush = [&] {
    std::size_t start = group.find_first_not_of('0');
    std::string value = start == std::string::npos ? "0" : group.substr(start);
    (gap ? tail : head).push_back(value);
    group.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') {
      if (i + 1 < text.size() && text[i + 1] == ':') {
        if (!group.empty()) flush();
        gap = true;
        ++i;
      } else if (!group.empty()) {
        flush();
      }
    } else if (c == '.') {
      return std::string(text);  // an IPv4 tail: its spelling is the key
    } else {
      group += static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    }
  }
  if (!group.empty()) flush();
  std::string key;
  const std::size_t zeros = head.size() + tail.size() < 8 ? 8 - head.size() - tail.size() : 0;
  for (const std::string& value : head) key += value + ":";
  for (std::size_t i = 0; i < zeros; ++i) key += "0:";
  for (const std::string& value : tail) key += value + ":";
  return key;
}

// The form under which two spellings of one value share a token.
std::string normalised(IdentityKind kind, std::string_view value) {
  if (kind == IdentityKind::mac) {
    std::string key;
    for (const char c : value) {
      if (is_hex(c)) key += static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    }
    return key;
  }
  if (kind == IdentityKind::ip && value.find(':') != std::string_view::npos) return ipv6_key(value);
  if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string key(value);
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return key;
  }
  return folded(value);
}

std::string trimmed(std::string_view value) {
  const std::size_t begin = value.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = value.find_last_not_of(" \t\r\n");
  return std::string(value.substr(begin, end - begin + 1));
}

// How many characters a folded name has (its bytes that start one).
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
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
    case IdentityKind::network: return "network";
  }
  return "value";
}

Redactor::Redactor(std::vector<std::string> kept) {
  for (const std::string& text : kept) add_literal_locked(IdentityKind::host, text, true, false);
}

Redactor::~Redactor() = default;

void Redactor::keep(const std::string& text) {
  std::lock_guard lock(mutex_);
  add_literal_locked(IdentityKind::host, text, true, false);
}

void Redactor::add_identity(IdentityKind kind, const std::string& value) {
  std::lock_guard lock(mutex_);
  add_literal_locked(kind, value, false, false);
}

void Redactor::add_literal_locked(IdentityKind kind, std::string_view value, bool kept, bool learned) {
  const std::string original = trimmed(value);
  if (original.empty() || original.size() > 256) return;
  std::string key = folded(original);
  if (characters(key) < 2 && !kept) return;
  if (!kept && is_builtin_name(key)) return;
  if (const auto found = literal_index_.find(key); found != literal_index_.end()) {
    Literal& literal = literals_[found->second];
    // An identity given as such that is also a kept text is still replaced: keeping may hide
    // nothing. A name only learned from a text cannot take a kept text away.
    if (literal.kept && !kept && !learned) {
      literal.kept = false;
      literal.kind = kind;
      literal.common = is_common_word(key);
      matcher_stale_ = true;
    }
    return;
  }
  Literal literal{original,
                  key,
                  kind,
                  kept,
                  !kept && is_common_word(key),
                  is_word_character(first_character(original)),
                  is_word_character(last_character(original))};
  literal_index_.emplace(key, literals_.size());
  literals_.push_back(std::move(literal));
  matcher_stale_ = true;
}

std::string Redactor::token_locked(IdentityKind kind, std::string_view value) {
  const std::string key = static_cast<char>('a' + static_cast<int>(kind)) + normalised(kind, value);
  if (const auto found = tokens_.find(key); found != tokens_.end()) return found->second;
  const std::string token =
      std::string(identity_kind_name(kind)) + "-" + std::to_string(++counters_[static_cast<int>(kind)]);
  tokens_.emplace(key, token);
  map_.emplace_back(token, std::string(value));
  return token;
}

std::vector<Redactor::Span> Redactor::find_spans_locked(std::string_view text) {
  std::vector<Span> spans;
  const std::vector<IdentityMatch> shapes = find_shapes(text);
  // Credentials first: nothing inside them is learned, so they never reach the map.
  std::vector<std::pair<std::size_t, std::size_t>> removed;
  for (const IdentityMatch& match : shapes) {
    if (match.role == SpanRole::removed) removed.emplace_back(match.begin, match.end);
  }
  std::sort(removed.begin(), removed.end());
  const auto inside_removed = [&](std::size_t begin, std::size_t end) {
    auto after = std::upper_bound(removed.begin(), removed.end(), std::make_pair(begin, SIZE_MAX));
    if (after != removed.end() && after->first < end) return true;
    return after != removed.begin() && std::prev(after)->second > begin;
  };
  for (const IdentityMatch& match : shapes) {
    if (match.learn && !inside_removed(match.begin, match.end)) {
      add_literal_locked(match.kind, text.substr(match.begin, match.end - match.begin), false, true);
    }
    switch (match.role) {
      case SpanRole::removed: spans.push_back({match.begin, match.end, match.kind, 0}); break;
      case SpanRole::kept: spans.push_back({match.begin, match.end, match.kind, 1}); break;
      case SpanRole::identity: spans.push_back({match.begin, match.end, match.kind, 2}); break;
      case SpanRole::learn_only: break;
    }
  }
  if (matcher_stale_) {
    std::vector<std::string> names;
    std::vector<int> ids;
    for (std::size_t i = 0; i < literals_.size(); ++i) {
      if (literals_[i].common) continue;  // only where a shape shows it as the identity
      names.push_back(literals_[i].folded);
      ids.push_back(static_cast<int>(i));
    }
    matcher_ = std::make_unique<LiteralMatcher>(names, ids);
    matcher_stale_ = false;
  }
  const FoldedText fold = fold_text(text);
  matcher_->scan(fold.folded, [&](int id, std::size_t folded_begin, std::size_t folded_end) {
    if (!fold.starts_character(folded_begin) || !fold.starts_character(folded_end)) return;
    const Literal& literal = literals_[static_cast<std::size_t>(id)];
    const std::size_t begin = fold.origin[folded_begin];
    const std::size_t end = fold.origin[folded_end];
    if (literal.word_start && word_before(text, begin)) return;
    if (literal.word_end && word_after(text, end)) return;
    spans.push_back({begin, end, literal.kind, literal.kept ? 1 : 2});
  });
  // Removed first, then kept, then identities; within each the earliest, then the longest. A kept
  // text stays only where no identity reaches beyond it (a short API host cannot hide an address
  // around it); an identity inside a kept text (a domain in the API host) stays.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    if (a.begin != b.begin) return a.begin < b.begin;
    return a.end > b.end;
  });
  const auto pick = [&spans](int role, const std::vector<Span>& higher) {
    std::vector<Span> picked;
    std::size_t next_higher = 0;
    std::size_t last_end = 0;
    for (const Span& span : spans) {
      if (span.role != role || span.begin < last_end) continue;
      while (next_higher < higher.size() && higher[next_higher].end <= span.begin) ++next_higher;
      if (next_higher < higher.size() && higher[next_higher].begin < span.end) continue;
      picked.push_back(span);
      last_end = span.end;
    }
    return picked;
  };
  const std::vector<Span> removed_spans = pick(0, {});
  std::vector<Span> kept_spans;
  {
    std::vector<Span> candidates = pick(1, removed_spans);
    // One sweep: the identities that start before a kept span and end inside or after it, and
    // those that start inside it and end after it.
    std::size_t next = 0;
    std::size_t reach = 0;  // the furthest end of the identities that start before the kept span
    for (const Span& kept : candidates) {
      while (next < spans.size() && spans[next].begin < kept.begin) {
        if (spans[next].role == 2) reach = std::max(reach, spans[next].end);
        ++next;
      }
      bool crossed = reach > kept.begin;
      for (std::size_t i = next; i < spans.size() && spans[i].begin < kept.end && !crossed; ++i) {
        crossed = spans[i].role == 2 && spans[i].end > kept.end;
      }
      if (!crossed) kept_spans.push_back(kept);
    }
  }
  std::vector<Span> higher;
  std::merge(removed_spans.begin(), removed_spans.end(), kept_spans.begin(), kept_spans.end(),
             std::back_inserter(higher), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  const std::vector<Span> identities = pick(2, higher);
  std::vector<Span> chosen;
  std::merge(higher.begin(), higher.end(), identities.begin(), identities.end(), std::back_inserter(chosen),
             [](const Span& a, const Span& b) { return a.begin < b.begin; });
  return chosen;
}

void Redactor::learn(std::string_view text) {
  std::lock_guard lock(mutex_);
  for (const IdentityMatch& match : find_shapes(text)) {
    if (match.learn) add_literal_locked(match.kind, text.substr(match.begin, match.end - match.begin), false, true);
  }
}

std::string Redactor::redact(std::string_view text) {
  std::lock_guard lock(mutex_);
  const std::vector<Span> spans = find_spans_locked(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const Span& span : spans) {
    if (span.role == 1) continue;
    out.append(text.substr(at, span.begin - at));
    out +=
        span.role == 0 ? std::string("***@") : token_locked(span.kind, text.substr(span.begin, span.end - span.begin));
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
  const auto found = tokens_.find(static_cast<char>('a' + static_cast<int>(kind)) + normalised(kind, value));
  return found == tokens_.end() ? std::string() : found->second;
}

std::vector<std::pair<IdentityKind, std::string>> Redactor::identities() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<IdentityKind, std::string>> names;
  for (const Literal& literal : literals_) {
    if (!literal.kept) names.emplace_back(literal.kind, literal.original);
  }
  return names;
}

}  // namespace sorrel
