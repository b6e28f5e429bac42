#pragma once

#include <mutex>
#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// The last run's sections, shared between the collection worker, the repair workers and the
// user interface thread. Sections are stored and replaced whole, under one lock.
class CollectedDataStore {
 public:
  void reset();
  void store(const std::string& key, Value section);
  // A copy of the whole mapping, taken under the lock.
  Value snapshot() const;
  // A copy of one section, or null when absent.
  Value section(const std::string& key) const;
  bool empty() const;
  // Runs `change` on the mapping under the lock (for the few in-place updates, e.g. sorrel_info's host).
  template <typename Change>
  void update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(data_);
  }

 private:
  mutable std::mutex mutex_;
  Value data_ = Value::object();
};

}  // namespace sorrel
