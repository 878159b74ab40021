#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The colour CSS gives `name` (one of its 148 named colours, in any case) as 0xRRGGBB;
// nullopt for any other word. Octo's cartridges may name their colours this way.
std::optional<std::uint32_t> cssColour(std::string_view name);
