#include "report/redaction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "report/literal_matcher.h"
#include "report/redaction_patterns.h"
#include "report/redaction_scan.h"
#include "report/unicode_text.h"

namespace sorrel {

namespace {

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
  if (const std::optional<std::size_t> found = literal_index_.find(key)) {
    Literal& literal = literals_[*found];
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
  name_bytes_ += key.size();
  literal_index_.insert(key, literals_.size());
  literals_.push_back(std::move(literal));
}

void Redactor::sort_spans_locked() {
  // By start, the longest first, a shape before a name. Each finder gives its spans in order, so
  // the sorted runs are merged pairwise, stable, into a buffer kept from one text to the next
  // (a sort of its own would take fresh memory each time).
  const auto before = [](const Span& a, const Span& b) {
    if (a.begin != b.begin) return a.begin < b.begin;
    if (a.end != b.end) return a.end > b.end;
    return a.named < b.named;
  };
  run_ends_.clear();
  for (std::size_t at = 0; at < spans_.size();) {
    at = static_cast<std::size_t>(
        std::is_sorted_until(spans_.begin() + static_cast<std::ptrdiff_t>(at), spans_.end(), before) - spans_.begin());
    run_ends_.push_back(at);
  }
  while (run_ends_.size() > 1) {
    merged_.clear();
    std::size_t start = 0;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < run_ends_.size(); i += 2) {
      const std::size_t middle = run_ends_[i];
      const std::size_t end = i + 1 < run_ends_.size() ? run_ends_[i + 1] : middle;
      const auto at = [this](std::size_t offset) { return spans_.begin() + static_cast<std::ptrdiff_t>(offset); };
      std::merge(at(start), at(middle), at(middle), at(end), std::back_inserter(merged_), before);
      run_ends_[runs++] = end;
      start = end;
    }
    run_ends_.resize(runs);
    spans_.swap(merged_);
  }
}

void Redactor::pick_locked(std::uint8_t role, const Spans& higher, Spans* picked) {
  if (picked) {
    // Room for all at once: grown by doubling, a long text's table would be copied and its
    // fresh pages touched again at every step.
    picked->clear();
    make_room(*picked, spans_.size());
  }
  std::size_t next_higher = 0;
  std::size_t last_end = 0;
  for (Span& span : spans_) {
    if (span.role != role || span.begin < last_end) continue;
    while (next_higher < higher.size() && higher[next_higher].end <= span.begin) ++next_higher;
    if (next_higher < higher.size() && higher[next_higher].begin < span.end) continue;
    span.chosen = true;
    if (picked) picked->push_back(span);
    last_end = span.end;
  }
}

void Redactor::find_spans_locked(std::string_view text) {
  // One pass lowers the text for the shapes, marks where each shape finder is to look, and finds
  // the names known so far. Names learned from this text's shapes take a second pass, over those
  // names only, which a text gets only the first time it tells a name.
  update_matchers_locked();
  scanned_since_merge_ += text.size();
  classify_and_match_locked(text);
  if (!shapes_) shapes_ = std::make_unique<shapes::Matches>();
  shapes::find_shapes(text, std::string_view(lowered_.get(), text.size()), *marks_, *shapes_);
  // Credentials first: nothing inside them is learned, so they never reach the map.
  removed_.clear();
  for (const IdentityMatch& match : *shapes_) {
    if (match.role == SpanRole::removed) removed_.emplace_back(match.begin, match.end);
  }
  std::sort(removed_.begin(), removed_.end());
  const auto inside_removed = [&](std::size_t begin, std::size_t end) {
    auto after = std::upper_bound(removed_.begin(), removed_.end(), std::make_pair(begin, SIZE_MAX));
    if (after != removed_.end() && after->first < end) return true;
    return after != removed_.begin() && std::prev(after)->second > begin;
  };
  // After the names the first pass found, in spans_ already.
  const std::size_t known = literals_.size();
  for (const IdentityMatch& match : *shapes_) {
    if (match.learn && !inside_removed(match.begin, match.end)) {
      const std::string_view value = text.substr(match.begin, match.end - match.begin);
      if (learned_.insert(value, 0).second) {
        add_literal_locked(match.kind, value, false, true);
      }
    }
    switch (match.role) {
      case SpanRole::removed: spans_.push_back({match.begin, match.end, match.kind, 0}); break;
      case SpanRole::kept: spans_.push_back({match.begin, match.end, match.kind, 1}); break;
      case SpanRole::identity: spans_.push_back({match.begin, match.end, match.kind, 2}); break;
      case SpanRole::learn_only: break;
    }
  }
  // The names this text taught: a matcher of their own finds them before where they gave
  // themselves away; the next text has them in the matchers.
  if (literals_.size() > known) {
    // Those that are one word join the words at once, found below.
    if (!levels_.empty()) {
      for (std::size_t i = known; i < literals_.size(); ++i) add_word_locked(i);
    }
    std::unique_ptr<LiteralMatcher> taught = build_matcher_locked(known, literals_.size());
    if (taught) match_locked(*taught, text);
    if ((levels_.empty() ? 0 : levels_.back().end) == known) levels_.push_back({literals_.size(), std::move(taught)});
  }
  if (!word_names_.empty()) find_words_locked(text);
  sort_spans_locked();
  // Removed first, then kept, then identities; within each the earliest, then the longest.
  pick_locked(0, {}, &removed_spans_);
  // A kept text stays only where no identity reaches beyond it (a short API host cannot hide an
  // address around it); an identity inside a kept text (a domain in the API host) stays.
  pick_locked(1, removed_spans_, &candidates_);
  kept_spans_.clear();
  make_room(kept_spans_, candidates_.size());
  {
    // One sweep: the identities that start before a kept span and end inside or after it, and
    // those that start inside it and end after it.
    std::size_t next = 0;
    std::size_t reach = 0;  // the furthest end of the identities that start before the kept span
    for (const Span& kept : candidates_) {
      while (next < spans_.size() && spans_[next].begin < kept.begin) {
        if (spans_[next].role == 2) reach = std::max(reach, spans_[next].end);
        ++next;
      }
      bool crossed = reach > kept.begin;
      for (std::size_t i = next; i < spans_.size() && spans_[i].begin < kept.end && !crossed; ++i) {
        crossed = spans_[i].role == 2 && spans_[i].end > kept.end;
      }
      if (!crossed) kept_spans_.push_back(kept);
    }
  }
  const auto by_begin = [](const Span& a, const Span& b) { return a.begin < b.begin; };
  higher_.clear();
  make_room(higher_, removed_spans_.size() + kept_spans_.size());
  std::merge(removed_spans_.begin(), removed_spans_.end(), kept_spans_.begin(), kept_spans_.end(),
             std::back_inserter(higher_), by_begin);
  // Marked where they stand: a line of 300,000 addresses copies none of them again.
  pick_locked(2, higher_, nullptr);
}

void Redactor::learn(std::string_view text) {
  std::lock_guard lock(mutex_);
  lower_and_mark_locked(text);
  if (!shapes_) shapes_ = std::make_unique<shapes::Matches>();
  shapes::find_shapes(text, std::string_view(lowered_.get(), text.size()), *marks_, *shapes_);
  for (const IdentityMatch& match : *shapes_) {
    if (match.learn) add_literal_locked(match.kind, text.substr(match.begin, match.end - match.begin), false, true);
  }
}

std::string Redactor::redact(std::string_view text) {
  std::string out;
  redact(text, out);
  return out;
}

void Redactor::redact(std::string_view text, std::string& out) {
  std::lock_guard lock(mutex_);
  find_spans_locked(text);
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  // The table of many values is far larger than the caches: the slot of a value some tokens ahead
  // is fetched while this one is looked up.
  constexpr std::size_t kAhead = 8;
  std::size_t ahead = 0;
  std::size_t ahead_count = 0;
  const auto replaced = [](const Span& span) { return span.chosen && span.role == 2; };
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const Span& span = spans_[i];
    if (!span.chosen || span.role == 1) continue;
    if (span.role == 2) {
      for (ahead = std::max(ahead, i + 1); ahead < spans_.size() && ahead_count < kAhead; ++ahead) {
        if (!replaced(spans_[ahead])) continue;
        tokens_.prefetch(spans_[ahead].kind, text.substr(spans_[ahead].begin, spans_[ahead].end - spans_[ahead].begin));
        ++ahead_count;
      }
      if (ahead_count > 0) --ahead_count;
    }
    out.append(text.substr(at, span.begin - at));
    if (span.role == 0) {
      out += "***@";
    } else {
      tokens_.append_token(span.kind, text.substr(span.begin, span.end - span.begin), out);
    }
    at = span.end;
  }
  out.append(text.substr(at));
}

std::string Redactor::map_text() const {
  std::lock_guard lock(mutex_);
  return tokens_.map_text();
}

std::string Redactor::token_of(IdentityKind kind, const std::string& value) const {
  std::lock_guard lock(mutex_);
  return tokens_.token_of(kind, value);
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
