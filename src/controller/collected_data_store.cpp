/*
 * Keeps the run's sections in one keyed object behind a mutex. Readers get copies, so they can go
 * on using a result while a worker stores the next section.
 */
#include "controller/collected_data_store.h"

#include <utility>

namespace sorrel {

void CollectedDataStore::reset() {
  std::lock_guard lock(mutex_);
  data_ = Value::object();
}

void CollectedDataStore::store(const std::string& key, Value section) {
  std::lock_guard lock(mutex_);
  data_[key] = std::move(section);
}

Value CollectedDataStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return data_;
}

Value CollectedDataStore::section(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = data_.find(key);
  // The copy is made before the lock is released.
  return found == data_.end() ? Value() : *found;
}

bool CollectedDataStore::empty() const {
  std::lock_guard lock(mutex_);
  return data_.empty();
}

}  // namespace sorrel
