/*
 * Builds the automaton that finds many names in one pass, and the shortcuts that make the pass
 * fast. The constructor lays the names out as a trie, links its states breadth first, and from
 * those links derives report_, the pair sets and, through build_table, the dense table; each stage
 * reads what the one before it filled, so their order is fixed. pass_over then uses the pair sets
 * to skip text in which no name can begin. Nothing here changes after construction.
 */
#include "report/literal_matcher.h"

#include <algorithm>
#include <bit>
#include <deque>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORREL_MATCHER_SSE2 1
#endif

namespace sorrel {

// `ids` must be at least as long as `names`, since ids[i] is read for each name. Equal names end
// in the same state, which then holds both ids, so both are reported.
LiteralMatcher::LiteralMatcher(const std::vector<std::string>& names, const std::vector<int>& ids) {
  nodes_.emplace_back();
  for (std::size_t i = 0; i < names.size(); ++i) {
    int state = 0;
    for (const char c : names[i]) {
      const int next = child_of(state, static_cast<unsigned char>(c));
      if (next >= 0) {
        state = next;
      } else {
        // Adding a node may move the whole vector, so states are kept as indices and the parent is
        // looked up again afterwards instead of through a reference.
        nodes_.emplace_back();
        nodes_[static_cast<std::size_t>(state)].children.emplace_back(static_cast<unsigned char>(c),
                                                                      static_cast<int>(nodes_.size() - 1));
        state = static_cast<int>(nodes_.size() - 1);
      }
    }
    // An empty name would put its output on state 0. As 0 also stands for "none" in report_, such
    // a name is never reported.
    nodes_[static_cast<std::size_t>(state)].outputs.push_back({ids[i], names[i].size()});
    longest_ = std::max(longest_, names[i].size());
  }
  root_.fill(0);
  // A byte that starts no name keeps 0, so a step from the root on it stays in the root without a
  // test.
  for (const auto& [c, next] : nodes_[0].children) root_[c] = next;
  // The root's child on `c`, or -1.
  const auto child = [this](int state, unsigned char c) {
    if (state == 0) return root_[c] != 0 ? root_[c] : -1;
    return child_of(state, c);
  };
  std::deque<int> queue;
  std::vector<int> order;  // breadth first: a state's fail link comes before it
  for (const auto& [c, next] : nodes_[0].children) queue.push_back(next);
  while (!queue.empty()) {
    const int state = queue.front();
    queue.pop_front();
    order.push_back(state);
    for (const auto& [c, next] : nodes_[static_cast<std::size_t>(state)].children) {
      // The fail link leads to the longest proper suffix that is also a beginning of some name.
      // With "she" (states 1 to 3) and "he" (4 and 5), state 2 "sh" fails to 4 "h", so state 3
      // looks for 'e' below 4 and fails to 5. As 5 has an output, the dictionary link of 3 is 5,
      // and the text "she" reports both names.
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
  report_.resize(nodes_.size());
  for (std::size_t state = 0; state < nodes_.size(); ++state)
    report_[state] = nodes_[state].outputs.empty() ? nodes_[state].dictionary : static_cast<int>(state);
  for (std::size_t c = 0; c < 128; ++c) {
    const int first = root_[c];
    if (first == 0) continue;
    std::array<std::uint64_t, 4>& after = pairs_[c];
    // A character other than ASCII folds to bytes of its own: the pass steps over it.
    after[2] = after[3] = ~std::uint64_t{0};
    // The byte is a whole name by itself, so whatever follows it the pass must stop: all 256 bits
    // are set.
    if (report_[static_cast<std::size_t>(first)] != 0) {
      after[0] = after[1] = ~std::uint64_t{0};
      continue;
    }
    for (const auto& [next, child] : nodes_[static_cast<std::size_t>(first)].children) {
      // The set is 256 bits in four words: the byte's upper two bits pick the word and its lower
      // six the bit. For 'e' (101) that is word 1, bit 37.
      after[next >> 6] |= std::uint64_t{1} << (next & 63);
    }
  }
  std::array<bool, 128> second{};
  bool every_second = false;
  for (std::size_t c = 0; c < 128; ++c) {
    if (root_[c] == 0) continue;
    firsts_.push_back(static_cast<unsigned char>(c));
    every_second = every_second || pairs_[c][0] == ~std::uint64_t{0};
    for (std::size_t next = 0; next < 128; ++next) {
      second[next] = second[next] || (pairs_[c][next >> 6] >> (next & 63) & 1);
    }
  }
  for (std::size_t next = 0; next < 128; ++next) {
    if (second[next]) seconds_.push_back(static_cast<unsigned char>(next));
  }
  constexpr std::size_t kFew = 12;
  // Each listed byte costs a comparison per block of sixteen, so long lists would lose the gain.
  // Empty lists switch the block loop in pass_over off, leaving the loop that goes byte by byte.
  if (every_second || firsts_.size() > kFew || seconds_.size() > kFew) {
    firsts_.clear();
    seconds_.clear();
  }
  build_table(order);
}

std::size_t LiteralMatcher::pass_over(const unsigned char* lowered, std::size_t at, std::size_t size) const {
#if defined(SORREL_MATCHER_SSE2)
  if (!firsts_.empty()) {
    // Sixteen bytes at a time: those that are no ASCII, and those that begin a pair with the
    // byte after them by the bytes alone; the tables say which of them stop the pass.
    for (; at + 18 <= size; at += 16) {
      // The loop needs 18 bytes from `at`: `here` covers 0 to 15, `next` 1 to 16, and the
      // third-byte check for a stop at 15 reads 17.
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowered + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowered + at + 1));
      __m128i first = _mm_setzero_si128();
      for (const unsigned char c : firsts_) {
        first = _mm_or_si128(first, _mm_cmpeq_epi8(here, _mm_set1_epi8(static_cast<char>(c))));
      }
      // The comparison is signed, so bytes from 0x80 up count as negative and mark a following
      // byte that is not ASCII.
      __m128i second = _mm_cmplt_epi8(next, _mm_setzero_si128());
      for (const unsigned char c : seconds_) {
        second = _mm_or_si128(second, _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(c))));
      }
      auto stops = static_cast<unsigned>(_mm_movemask_epi8(here) | _mm_movemask_epi8(_mm_and_si128(first, second)));
      // Candidates are taken from the lowest bit up, and stops & (stops - 1) drops the one just
      // refused, so the first one confirmed is the earliest in the text.
      for (; stops != 0; stops &= stops - 1) {
        const std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(stops));
        if (stops_before_third(lowered, stop)) return stop;
      }
    }
  }
#endif
  for (; at + 2 < size; ++at) {
    if (stops_before_third(lowered, at)) return at;
  }
  for (; at + 1 < size; ++at) {
    if (stops_at(lowered, at)) return at;
  }
  // The last byte has no follower to test. It is passed over only when it is ASCII and starts no
  // name; otherwise its position is returned, since a one-byte name may end there.
  if (at + 1 == size && lowered[at] < 0x80 && root_[lowered[at]] == 0) ++at;
  return at;
}

// Needs root_, the fail links and report_ complete, and `order` breadth first without the root.
// Class 0 gathers the bytes that occur in no name; its column stays 0, so such a byte leads back
// to the start from any state.
void LiteralMatcher::build_table(const std::vector<int>& order) {
  std::array<bool, 256> used{};
  for (const Node& node : nodes_) {
    for (const auto& [c, next] : node.children) used[c] = true;
  }
  std::array<unsigned char, 256> byte_of{};  // a byte of each class
  classes_ = 1;
  for (std::size_t c = 0; c < 256; ++c) {
    if (!used[c]) continue;
    byte_of[classes_] = static_cast<unsigned char>(c);
    class_of_[c] = static_cast<std::uint16_t>(classes_++);
  }
  // A few megabytes at most; beyond that the sparse trie is the better trade.
  constexpr std::size_t kMaxEntries = std::size_t{1} << 20;
  // Returning here leaves table_ empty, which is how dense() knows to hand out a null table.
  if (nodes_.size() * classes_ > kMaxEntries) return;
  // States by number first; rows (number times width, doubled, plus whether a name ends) at the end.
  std::vector<std::uint32_t> table(nodes_.size() * classes_, 0);
  for (std::size_t k = 1; k < classes_; ++k) table[k] = static_cast<std::uint32_t>(root_[byte_of[k]]);
  for (const int state : order) {
    const std::size_t row = static_cast<std::size_t>(state) * classes_;
    const std::size_t fail_row = static_cast<std::size_t>(nodes_[static_cast<std::size_t>(state)].fail) * classes_;
    for (std::size_t k = 1; k < classes_; ++k) {
      const int child = child_of(state, byte_of[k]);
      // Without a child, the state goes where its fail state would go. That state is nearer the
      // root, so its row is already final, and one copy replaces the walk along the fail links.
      table[row + k] = child >= 0 ? static_cast<std::uint32_t>(child) : table[fail_row + k];
    }
  }
  for (std::uint32_t& entry : table) {
    // The entry is still a plain state number here, as report_ needs. It is then packed: with 4
    // classes, state 5 where a name ends becomes 5 * 4 * 2 + 1 = 41, and 41 >> 1 = 20 is the start
    // of its row.
    const bool output = report_[entry] != 0;
    entry = static_cast<std::uint32_t>(entry * classes_ * 2 + (output ? 1 : 0));
  }
  table_ = std::move(table);
}

}  // namespace sorrel
