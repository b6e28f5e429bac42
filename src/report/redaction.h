#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_buffer.h"
#include "report/redaction_tokens.h"
#include "report/text_index.h"
#include "report/unicode_text.h"
#include "report/word_names.h"

namespace sorrel {

class LiteralMatcher;
struct IdentityMatch;
namespace shapes {
struct Marks;
}

// Replaces personal data in text by tokens, the same value by the same token for the life of the
// object (one bundle). Two passes: the identities of the computer are gathered first (given by the
// caller from what the probes read, and learned from texts by their shape: see
// find_shapes), then every occurrence of each is replaced, wherever it stands, without regard to
// letter case in any script. Names that are also common words ("admin", "PC", "IT") are replaced
// only where they stand as the identity. Kept texts (the API host) stay, matched as whole words so
// a short one hides nothing; credentials in URLs are removed and never reach the map. Linear in the
// text. Thread-safe.
class Redactor {
 public:
  // `kept`: texts never changed, such as the product's API host, which support needs.
  explicit Redactor(std::vector<std::string> kept = {});
  ~Redactor();
  Redactor(const Redactor&) = delete;
  Redactor& operator=(const Redactor&) = delete;

  // A text never changed, learned once the run knows it (the API host, the product's version).
  // An identity of the same text wins.
  void keep(const std::string& text);

  // A known identity, matched as a whole word without regard to letter case. Built-in account and
  // folder names (SYSTEM, Public, ...) and single characters are ignored.
  void add_identity(IdentityKind kind, const std::string& value);

  // Finds identities in `text` without changing it, so that a second pass replaces also the
  // occurrences that came before the one that gave them away.
  void learn(std::string_view text);
  std::string redact(std::string_view text);
  // The same into `out` (replaced), so that a caller with many texts keeps one buffer for them.
  void redact(std::string_view text, std::string& out);

  // "token<TAB>value" lines in token order, for the administrator; empty when nothing was replaced.
  std::string map_text() const;
  // The token of `value`, or empty when it has none.
  std::string token_of(IdentityKind kind, const std::string& value) const;
  // The identities replaced wherever they stand (the common words among them only in context).
  std::vector<std::pair<IdentityKind, std::string>> identities() const;

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;
    IdentityKind kind;
    std::uint8_t role;    // 0 removed, 1 kept, 2 identity
    bool chosen = false;  // acted on: removed or replaced
    bool named = false;   // found as a known name; a shape of the same extent comes first
  };
  struct Literal {
    std::string original;
    std::string folded;
    IdentityKind kind;
    bool kept;
    bool common;  // a common word: found only in context
    bool word_start;
    bool word_end;
    bool in_words = false;  // in word_names_, not in a matcher
  };
  // The spans found in `text`, in text order, into spans_; those to act on are marked chosen.
  void find_spans_locked(std::string_view text);
  // Lowers and marks `text` into lowered_ and marks_.
  void lower_and_mark_locked(std::string_view text);
  // The same, and finds the names into spans_ (replaced).
  void classify_and_match_locked(std::string_view text);
  // Adds the names of `matcher` in `text` (lowered into lowered_) to spans_.
  void match_locked(const LiteralMatcher& matcher, std::string_view text);
  // A matcher of the names of literals_[first, last), or null when there are none.
  std::unique_ptr<LiteralMatcher> build_matcher_locked(std::size_t first, std::size_t last) const;
  // Brings the matchers up to literals_.
  void update_matchers_locked();
  // Puts literals_[i] into word_names_ when it is one word there; whether it did.
  bool add_word_locked(std::size_t i);
  // Adds the names of word_names_ in `text` (lowered into lowered_) to spans_.
  void find_words_locked(std::string_view text);
  void sort_spans_locked();
  // Marks the spans of `role` that overlap neither one picked before nor one of `higher`, and
  // copies them into `picked` when given.
  using Spans = LargeTable<Span>;
  void pick_locked(std::uint8_t role, const Spans& higher, Spans* picked);
  void add_literal_locked(IdentityKind kind, std::string_view value, bool kept, bool learned);

  mutable std::mutex mutex_;
  LargeTable<Literal> literals_;
  TextIndex literal_index_;  // folded -> literals_
  TextIndex learned_;        // texts already learned
  // The names in matchers of a few levels, each of literals_ from the level before's end to its
  // own (null when none of them is matched wherever it stands), the first the largest.
  struct Level {
    std::size_t end;
    std::unique_ptr<LiteralMatcher> matcher;
  };
  std::vector<Level> levels_;
  // Names learned since the levels were last one, that are one word each.
  WordNames word_names_;
  std::size_t name_bytes_ = 0;           // of all names, folded
  std::size_t scanned_since_merge_ = 0;  // bytes of text since the levels were last one
  // A change to a name already known makes every level stale.
  bool matcher_stale_ = true;
  TokenTable tokens_;
  // Kept from one text to the next, so a text of one short line allocates next to nothing, and
  // large pages back those a long line makes large.
  LargeBuffer lowered_;  // as long as the longest text so far
  std::size_t lowered_capacity_ = 0;
  std::vector<std::size_t> origins_;  // where recent folded bytes came from
  std::unique_ptr<LargeTable<IdentityMatch>> shapes_;
  std::unique_ptr<shapes::Marks> marks_;
  LargeTable<std::pair<std::size_t, std::size_t>> removed_;
  Spans spans_;
  Spans removed_spans_;
  Spans candidates_;
  Spans kept_spans_;
  Spans higher_;
  Spans merged_;
  std::vector<std::size_t> run_ends_;  // of the sorted runs in spans_
};

}  // namespace sorrel
