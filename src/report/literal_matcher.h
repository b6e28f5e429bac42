#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorrel {

// Aho-Corasick over folded bytes: every occurrence of every name in one pass over the text. The
// automaton is also kept as a dense table over byte classes (the bytes the names hold, and one for
// all others) while it stays small, so a step is one look-up; a huge set of names has only the trie.
class LiteralMatcher {
 public:
  // `ids[i]` is reported for `names[i]`.
  LiteralMatcher(const std::vector<std::string>& names, const std::vector<int>& ids);

  // Calls found(id, begin, end) for each occurrence [begin, end), in the order of their ends.
  template <typename Found>
  void scan(std::string_view text, Found found) const {
    int state = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); ++at) {
      state = step(state, bytes[at]);
      if (has_output(state)) ends_at(state, [&](int id, std::size_t length) { found(id, at + 1 - length, at + 1); });
    }
  }

  // The state after byte `c` (0: no name begun).
  int step(int state, unsigned char c) const {
    // Most bytes of a text start no name: one look-up in the root's table.
    if (state == 0) return root_[c];
    int next = child_of(state, c);
    while (next < 0 && state != 0) {
      state = nodes_[static_cast<std::size_t>(state)].fail;
      next = state == 0 ? root_[c] : child_of(state, c);
    }
    return next < 0 ? 0 : next;
  }

  // The automaton as a dense table for a pass that steps it itself, one look-up a byte: from the
  // state whose row starts at `row` (0 at the start), byte `c` leads to
  // entry = table[row + classes[c]], whose row is entry >> 1, and a name ends there when entry & 1;
  // that state is row / width. `table` is null when the names are too many for one.
  struct Dense {
    const std::uint32_t* table = nullptr;
    const std::uint16_t* classes = nullptr;
    std::size_t width = 1;
  };
  Dense dense() const { return table_.empty() ? Dense{} : Dense{table_.data(), class_of_.data(), classes_}; }

  // Where a pass in the start state at `at` of `lowered` (of `size` bytes, ASCII letters lowered)
  // has to step again: no name starts among the ASCII bytes before it, so a pass from the start
  // state there finds every name the whole pass would.
  std::size_t pass_over(const unsigned char* lowered, std::size_t at, std::size_t size) const;

  // Whether a name ends in `state`.
  bool has_output(int state) const { return report_[static_cast<std::size_t>(state)] != 0; }

  // Calls found(id, length) for each name that ends in `state`.
  template <typename Found>
  void ends_at(int state, Found found) const {
    for (int out = report_[static_cast<std::size_t>(state)]; out > 0;
         out = nodes_[static_cast<std::size_t>(out)].dictionary) {
      for (const auto& [id, length] : nodes_[static_cast<std::size_t>(out)].outputs) found(id, length);
    }
  }

  // The longest name's bytes.
  std::size_t longest() const { return longest_; }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int>> children;
    int fail = 0;
    int dictionary = 0;  // the nearest state down the fail links with outputs
    std::vector<std::pair<int, std::size_t>> outputs;
  };
  int child_of(int state, unsigned char c) const {
    for (const auto& [key, next] : nodes_[static_cast<std::size_t>(state)].children) {
      if (key == c) return next;
    }
    return -1;
  }
  std::vector<Node> nodes_;
  std::array<int, 256> root_{};
  void build_table(const std::vector<int>& order);

  std::array<std::uint16_t, 256> class_of_{};
  std::size_t classes_ = 1;
  std::vector<std::uint32_t> table_;  // see Dense; empty when too large
  std::vector<int> report_;           // per state: the first state down the fail links with outputs, or 0
  std::size_t longest_ = 0;
  // Per ASCII byte, the bytes after it with which a pass cannot pass it over (see pass_over).
  std::array<std::array<std::uint64_t, 4>, 128> pairs_{};
  bool stops_at(const unsigned char* lowered, std::size_t at) const {
    const unsigned char next = lowered[at + 1];
    return lowered[at] >= 0x80 || (pairs_[lowered[at]][next >> 6] >> (next & 63) & 1) != 0;
  }
  // Whether the byte at `at`, with the two after it, may begin a name: three bytes rather than two
  // let a pass over common words stop less often.
  bool stops_before_third(const unsigned char* lowered, std::size_t at) const {
    if (!stops_at(lowered, at)) return false;
    const unsigned char second = lowered[at + 1];
    const unsigned char third = lowered[at + 2];
    if (lowered[at] >= 0x80 || second >= 0x80 || third >= 0x80) return true;
    const int one = root_[lowered[at]];
    if (report_[static_cast<std::size_t>(one)] != 0) return true;
    const int two = child_of(one, second);
    return two < 0 || report_[static_cast<std::size_t>(two)] != 0 || child_of(two, third) >= 0;
  }
  // The ASCII bytes that begin a pair of pairs_, and those that end one, when they are few
  // enough to be compared sixteen bytes at a time (else none).
  std::vector<unsigned char> firsts_;
  std::vector<unsigned char> seconds_;
};

}  // namespace sorrel
