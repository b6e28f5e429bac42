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

  // Whether byte `c` leaves the start state where it is (no name begins with it).
  bool stays_at_start(unsigned char c) const { return root_[c] == 0; }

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
};

}  // namespace sorrel
