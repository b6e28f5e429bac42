#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorrel {

// What a token stands for; the token names the kind ("user-1", "host-1", "ip-3").
enum class IdentityKind { user, host, domain, email, ip, mac, sid, device, device_id, network };

class LiteralMatcher;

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
    int role;  // 0 removed, 1 kept, 2 identity
  };
  struct Literal {
    std::string original;
    std::string folded;
    IdentityKind kind;
    bool kept;
    bool common;  // a common word: found only in context
    bool word_start;
    bool word_end;
  };
  std::vector<Span> find_spans_locked(std::string_view text);
  void add_literal_locked(IdentityKind kind, std::string_view value, bool kept, bool learned);
  std::string token_locked(IdentityKind kind, std::string_view value);

  mutable std::mutex mutex_;
  std::vector<Literal> literals_;
  std::unordered_map<std::string, std::size_t> literal_index_;  // folded -> literals_
  std::unique_ptr<LiteralMatcher> matcher_;                     // rebuilt when literals_ changed
  bool matcher_stale_ = true;
  std::unordered_map<std::string, std::string> tokens_;  // kind letter + normalised value -> token
  std::map<int, int> counters_;
  std::vector<std::pair<std::string, std::string>> map_;  // token, first value seen
};

std::string_view identity_kind_name(IdentityKind kind);

}  // namespace sorrel
