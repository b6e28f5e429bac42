/*
 * Looks a GUID, braces included, up in the product's list, ignoring ASCII letter case.
 */
#include "diagnostics/product_guids.h"

#include <algorithm>

#include "common/text.h"

namespace sorrel {

bool is_sorrel_guid(std::string_view guid) {
  return std::ranges::any_of(SORREL_COMPONENT_GUIDS, [&](std::string_view own) { return iequals_ascii(guid, own); });
}

}  // namespace sorrel
