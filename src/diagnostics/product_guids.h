#pragma once

#include <array>
#include <string_view>

namespace sorrel {

// The product's own credential provider and filter components.
inline constexpr std::array<std::string_view, 3> SORREL_COMPONENT_GUIDS = {
    "{6A0F93C2-1B5E-4D7A-9E21-C4B7D0A38F15}",
    "{2D9C41E7-8A03-4B6F-A5D2-7E19F0C6B324}",
    "{E35B07A9-C2F4-41d8-B96E-5A8D2C1F0E67}",
};

// Whether `guid` names one of the product's components, compared without regard to letter case.
bool is_sorrel_guid(std::string_view guid);

}  // namespace sorrel
