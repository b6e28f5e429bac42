// Finding the known names in a text: the redactor's matchers, and the pass that runs one of them
// over the text while folding it.
#include <algorithm>

#include "report/literal_matcher.h"
#include "report/redaction.h"
#include "report/redaction_scan.h"
#include "report/unicode_text.h"

namespace sorrel {

std::unique_ptr<LiteralMatcher> Redactor::build_matcher_locked(std::size_t first, std::size_t last) const {
  std::vector<std::string> names;
  std::vector<int> ids;
  for (std::size_t i = first; i < last; ++i) {
    if (literals_[i].common || literals_[i].in_words) continue;  // common: only where a shape shows it
    names.push_back(literals_[i].folded);
    ids.push_back(static_cast<int>(i));
  }
  if (names.empty()) return nullptr;
  return std::make_unique<LiteralMatcher>(names, ids);
}

void Redactor::update_matchers_locked() {
  // Every level costs a pass over each text: all become one once the texts read since the last
  // time they did pay for building it (a name's byte costs tens of a text's).
  if (matcher_stale_ || ((levels_.size() > 1 || !word_names_.empty()) && scanned_since_merge_ >= 32 * name_bytes_)) {
    levels_.clear();
    word_names_.clear();
    for (Literal& literal : literals_) literal.in_words = false;
    scanned_since_merge_ = 0;
    matcher_stale_ = false;
  }
  const std::size_t built = levels_.empty() ? 0 : levels_.back().end;
  if (literals_.size() > built) {
    // The first level takes all; the names that come after it and are one word need no level.
    if (built > 0) {
      for (std::size_t i = built; i < literals_.size(); ++i) add_word_locked(i);
    }
    levels_.push_back({literals_.size(), build_matcher_locked(built, literals_.size())});
  }
  // Levels of falling size, merged as a binary counter carries: a text that teaches a name builds
  // a small matcher, a name takes part in a logarithmic number of rebuilds, and a text meets a
  // logarithmic number of levels. Merged here rather than when added: a last text costs none.
  while (levels_.size() >= 2) {
    const std::size_t count = levels_.size();
    const std::size_t first = count >= 3 ? levels_[count - 3].end : 0;
    const std::size_t middle = levels_[count - 2].end;
    const std::size_t last = levels_[count - 1].end;
    if (last - middle < middle - first) break;
    levels_.pop_back();
    levels_.back() = {last, build_matcher_locked(first, last)};
  }
}

bool Redactor::add_word_locked(std::size_t i) {
  Literal& literal = literals_[i];
  if (literal.common || literal.in_words || !WordNames::fits(literal.folded)) return false;
  word_names_.add(literal.folded, static_cast<int>(i));
  literal.in_words = true;
  return true;
}

void Redactor::find_words_locked(std::string_view text) {
  word_names_.scan(
      text, std::string_view(lowered_.get(), text.size()), [this](int id, std::size_t begin, std::size_t end) {
        const Literal& literal = literals_[static_cast<std::size_t>(id)];
        spans_.push_back({begin, end, literal.kind, static_cast<std::uint8_t>(literal.kept ? 1 : 2), false, true});
      });
}

void Redactor::lower_and_mark_locked(std::string_view text) {
  if (lowered_capacity_ < text.size()) {
    lowered_ = make_large_buffer(text.size());
    lowered_capacity_ = text.size();
  }
  if (!marks_) marks_ = std::make_unique<shapes::Marks>();
  shapes::lower_and_mark(text, lowered_.get(), *marks_);
}

void Redactor::classify_and_match_locked(std::string_view text) {
  spans_.clear();
  // Rarely more than a span in sixteen bytes (a line of addresses has one in thirteen).
  make_room(spans_, text.size() / 16);
  make_room(merged_, text.size() / 16);
  lower_and_mark_locked(text);
  for (const Level& level : levels_) {
    if (level.matcher) match_locked(*level.matcher, text);
  }
}

void Redactor::match_locked(const LiteralMatcher& matcher, std::string_view text) {
  const auto found = [this, text](int id, std::size_t begin, std::size_t end) {
    const Literal& literal = literals_[static_cast<std::size_t>(id)];
    if (literal.word_start && word_before(text, begin)) return;
    if (literal.word_end && word_after(text, end)) return;
    spans_.push_back({begin, end, literal.kind, static_cast<std::uint8_t>(literal.kept ? 1 : 2), false, true});
  };
  // The text is folded (ASCII letters lowered, other characters folded in full) and matched on the
  // way; where each folded byte came from is kept only as far back as the longest name reaches.
  const LiteralMatcher::Dense dense = matcher.dense();
  std::size_t window = 2;
  while (window < matcher.longest() + 2) window *= 2;
  origins_.assign(window, 0);
  std::size_t* const origins = origins_.data();
  const std::size_t mask = window - 1;
  // Names that end in `reached` with folded byte `last`, whose character ends before `end`; a
  // name starts only where a character's folding starts.
  const auto ends = [&found, &matcher, origins, mask](int reached, std::size_t last, std::size_t end) {
    matcher.ends_at(reached, [&](int id, std::size_t size) {
      const std::size_t begin = last + 1 - size;
      if (begin > 0 && origins[begin & mask] == origins[(begin - 1) & mask]) return;
      found(id, origins[begin & mask], end);
    });
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const auto* lowered = reinterpret_cast<const unsigned char*>(lowered_.get());
  // The pass, for a given automaton: `step(byte)` says whether a name ends with that folded byte,
  // `reached()` is the state then.
  const auto run = [&](auto step, auto reached, auto at_start) {
    std::size_t folded_at = 0;  // bytes of the folded text so far
    char folded_bytes[kMaxFoldedCharacter];
    for (std::size_t at = 0; at < text.size();) {
      // In the start state, ASCII bytes that begin no name are passed over without stepping; no
      // match starts among them, so only the last one's origin can be read (as the byte before).
      // The byte the pass stops at is stepped at once: asked again, it would stop there again.
      if (at_start()) {
        const std::size_t stop = matcher.pass_over(lowered, at, text.size());
        if (stop > at) {
          folded_at += stop - at;
          origins[(folded_at - 1) & mask] = stop - 1;
          at = stop;
          if (at == text.size()) break;
        }
      }
      const unsigned char c = bytes[at];
      if (c < 0x80) {
        origins[folded_at & mask] = at;
        if (step(lowered[at])) ends(reached(), folded_at, at + 1);
        ++folded_at;
        ++at;
        continue;
      }
      std::size_t length = 1;
      const std::size_t count = fold_character(text, at, folded_bytes, length);
      for (std::size_t i = 0; i < count; ++i, ++folded_at) {
        origins[folded_at & mask] = at;
        // A name ends only where a character's folding ends.
        if (step(static_cast<unsigned char>(folded_bytes[i])) && i + 1 == count) {
          ends(reached(), folded_at, at + length);
        }
      }
      at += length;
    }
  };
  if (dense.table != nullptr) {
    const std::uint32_t* const table = dense.table;
    const std::uint16_t* const classes = dense.classes;
    std::uint32_t row = 0;
    run(
        [&row, table, classes](unsigned char c) {
          const std::uint32_t entry = table[row + classes[c]];
          row = entry >> 1;
          return (entry & 1) != 0;
        },
        [&row, &dense] { return static_cast<int>(row / dense.width); }, [&row] { return row == 0; });
  } else {
    int state = 0;
    run(
        [&state, &matcher](unsigned char c) {
          state = matcher.step(state, c);
          return matcher.has_output(state);
        },
        [&state] { return state; }, [&state] { return state == 0; });
  }
}

}  // namespace sorrel
