#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel {

// What a token stands for; the token names the kind ("user-1", "host-1", "ip-3").
enum class IdentityKind { user, host, domain, email, ip, mac, sid, device, device_id };

// Replaces personal data in text by tokens, the same value by the same token for the life of the
// object (one bundle). Known identities are given up front; the rest are found by their shape:
// e-mail, IPv4/IPv6 and MAC addresses, account SIDs, user-profile paths, DOMAIN\user after the
// words the product log uses, and the quoted device names of the product log. Users, domains and
// devices found that way are then also replaced where they stand alone. Thread-safe.
class Redactor {
 public:
  // `kept`: texts never changed, such as the product's API host, which support needs.
  explicit Redactor(std::vector<std::string> kept = {});

  // A text never changed, learned once the run knows it (the API host).
  void keep(const std::string& text);

  // A known identity, matched as a whole word without regard to letter case. Built-in account and
  // folder names (SYSTEM, Public, ...) and texts shorter than two characters are ignored.
  void add_identity(IdentityKind kind, const std::string& value);

  // Finds identities in `text` without changing it, so that a second pass replaces also the
  // occurrences that came before the one that gave them away.
  void learn(std::string_view text);
  std::string redact(std::string_view text);

  // "token<TAB>value" lines in token order, for the administrator; empty when nothing was replaced.
  std::string map_text() const;
  // The token of `value`, or empty when it has none.
  std::string token_of(IdentityKind kind, const std::string& value) const;

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;
    IdentityKind kind;
    bool keep;
  };
  std::vector<Span> find_spans(std::string_view text);
  void add_literal_locked(IdentityKind kind, const std::string& value);
  std::string token_locked(IdentityKind kind, std::string_view value);

  mutable std::mutex mutex_;
  std::vector<std::string> kept_;  // lower case
  struct Literal {
    std::string lower;
    IdentityKind kind;
  };
  std::vector<Literal> literals_;
  std::map<std::pair<int, std::string>, std::string> tokens_;  // (kind, normalised value) -> token
  std::map<int, int> counters_;
  std::vector<std::pair<std::string, std::string>> map_;  // token, first value seen
};

std::string_view identity_kind_name(IdentityKind kind);

}  // namespace sorrel
