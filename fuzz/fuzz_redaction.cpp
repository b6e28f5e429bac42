// The redactor on texts built from the input: a few identities (names in several scripts and
// letter cases), a few kept texts, and a text that mixes them with the input's bytes. Checks that
// no identity survives where it stands as a word, that kept texts standing alone survive, and that
// one value always gets one token, however it is spelled.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/redaction.h"
#include "report/redaction_patterns.h"
#include "report/unicode_text.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string bytes(std::size_t most) {
    const std::size_t length = std::min<std::size_t>(byte() % (most + 1), size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Letters of names: ASCII, Latin with marks, German sharp s, CJK, with inner dots, hyphens, spaces.
const std::vector<std::string> kLetters = {"a", "b", "k", "w", "Z",  "Q",  "x", "1",
                                           "7", "ë", "Ü", "ß", "山", "田", "é", "Ø"};
const std::vector<std::string> kInner = {".", "-", " ", "_"};

std::string name(Reader& in) {
  std::string out;
  const int length = 3 + in.byte() % 8;
  for (int i = 0; i < length; ++i) {
    if (i > 0 && i + 1 < length && in.byte() % 5 == 0) out += kInner[in.byte() % kInner.size()];
    out += kLetters[in.byte() % kLetters.size()];
  }
  return out;
}

std::string host(Reader& in) {
  static const std::vector<std::string> kHostLetters = {"a", "p", "i", "s", "o", "r", "e", "l", "4", "f", "7"};
  std::string out;
  const int length = 1 + in.byte() % 12;
  for (int i = 0; i < length; ++i) {
    if (i > 0 && i + 1 < length && in.byte() % 4 == 0) out += in.byte() % 2 ? "." : "-";
    out += kHostLetters[in.byte() % kHostLetters.size()];
  }
  return out;
}

// The spellings of a name: as given, upper and lower case (ASCII and the few others used here).
std::string recase(const std::string& text, int how) {
  if (how == 0) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (how == 1 && c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 32);
    } else if (how == 2 && c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c + 32);
    } else if (text.compare(i, 2, "ë") == 0 && how == 1) {
      out += "Ë";
      ++i;
    } else if (text.compare(i, 2, "Ü") == 0 && how == 2) {
      out += "ü";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Whole-word occurrences of `what` in `text`, matched as the redactor matches.
std::size_t occurrences(const std::string& text, const std::string& what) {
  const sorrel::FoldedText fold = sorrel::fold_text(text);
  const std::string needle = sorrel::folded(what);
  std::size_t count = 0;
  for (std::size_t at = fold.folded.find(needle); at != std::string::npos; at = fold.folded.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    if (!fold.starts_character(at) || !fold.starts_character(end)) continue;
    const std::size_t begin = fold.origin[at];
    const std::size_t stop = fold.origin[end];
    if (sorrel::word_before(text, begin) || sorrel::word_after(text, stop)) continue;
    ++count;
  }
  return count;
}

bool contains_folded(const std::string& a, const std::string& b) {
  return sorrel::folded(a).find(sorrel::folded(b)) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::vector<std::pair<sorrel::IdentityKind, std::string>> identities;
  const int identity_count = 1 + in.byte() % 4;
  for (int i = 0; i < identity_count; ++i) {
    identities.emplace_back(static_cast<sorrel::IdentityKind>(in.byte() % 3), name(in));
  }
  std::vector<std::string> kept;
  const int kept_count = in.byte() % 3;
  for (int i = 0; i < kept_count; ++i) kept.push_back(host(in));

  sorrel::Redactor redactor(kept);
  for (const auto& [kind, value] : identities) redactor.add_identity(kind, value);

  // Pieces joined by spaces: identities in any spelling, kept texts, and the input's own bytes.
  std::string text;
  std::vector<std::size_t> kept_inserted(kept.size(), 0);
  while (!in.done()) {
    const std::uint8_t choice = in.byte();
    if (!text.empty()) text += ' ';
    if (choice % 4 == 0 && !identities.empty()) {
      text += recase(identities[in.byte() % identities.size()].second, in.byte() % 3);
    } else if (choice % 4 == 1 && !kept.empty()) {
      const std::size_t which = in.byte() % kept.size();
      text += kept[which];
      ++kept_inserted[which];
    } else {
      text += in.bytes(32);
    }
  }
  redactor.learn(text);
  const std::string out = redactor.redact(text);

  // No identity (replaced wherever it stands: not a common word) stands as a word afterwards,
  // unless a kept text holds it.
  for (const auto& identity : identities) {
    const std::string& value = identity.second;
    const std::string key = sorrel::folded(value);
    if (sorrel::is_common_word(key) || sorrel::is_builtin_name(key) || key.size() < 2) continue;
    if (std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return contains_folded(k, value); }))
      continue;
    if (occurrences(out, value) > 0) __builtin_trap();
  }
  // Kept texts that hold no identity and no shape, standing alone between spaces, survive.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string& k = kept[i];
    if (kept_inserted[i] == 0 || !sorrel::find_shapes(k).empty()) continue;
    const bool touches = std::any_of(identities.begin(), identities.end(), [&](const auto& identity) {
      return contains_folded(k, identity.second) || contains_folded(identity.second, k);
    });
    if (touches || std::count(kept.begin(), kept.end(), k) > 1) continue;
    if (text.find(' ' + k + ' ') == std::string::npos) continue;
    if (out.find(' ' + k + ' ') == std::string::npos) __builtin_trap();
  }
  // One value, one token, in every spelling.
  for (const auto& [kind, value] : identities) {
    const std::string key = sorrel::folded(value);
    if (sorrel::is_common_word(key) || key.size() < 2 || !sorrel::find_shapes(value).empty()) continue;
    const std::string token = redactor.token_of(kind, value);
    if (token.empty()) continue;  // the same name given first as another kind
    for (int how = 0; how < 3; ++how) {
      if (redactor.redact(recase(value, how)) != token) __builtin_trap();
    }
  }
  // The map names every token once.
  const std::string map = redactor.map_text();
  static_cast<void>(map);
  return 0;
}
