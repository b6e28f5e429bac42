#pragma once

#include <gtest/gtest.h>

#include <ostream>

// A parameterised test's case prints as `expression` of its `c` (in test lists and failure messages)
// instead of as the raw bytes of the struct. Put it beside the struct, in the same namespace.
#define SORREL_PRINT_CASE_AS(Type, expression) \
  [[maybe_unused]] void PrintTo(const Type& c, std::ostream* out) { *out << (expression); }
