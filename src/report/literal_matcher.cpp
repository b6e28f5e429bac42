#include "report/literal_matcher.h"

#include <algorithm>
#include <deque>

namespace sorrel {

LiteralMatcher::LiteralMatcher(const std::vector<std::string>& names, const std::vector<int>& ids) {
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
    longest_ = std::max(longest_, names[i].size());
  }
  root_.fill(0);
  for (const auto& [c, next] : nodes_[0].children) root_[c] = next;
  // The root's child on `c`, or -1.
  const auto child = [this](int state, unsigned char c) {
    if (state == 0) return root_[c] != 0 ? root_[c] : -1;
    return child_of(state, c);
  };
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
  report_.resize(nodes_.size());
  for (std::size_t state = 0; state < nodes_.size(); ++state)
    report_[state] = nodes_[state].outputs.empty() ? nodes_[state].dictionary : static_cast<int>(state);
}

}  // namespace sorrel
