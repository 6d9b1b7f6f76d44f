#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "varo_ui/a11y.hpp"

// How the platform's roles and flags read on the accessibility bus.
namespace varo_ui::a11y::bus {

struct BusRole {
    std::uint32_t number; // the bus's role number
    std::string_view name; // the bus's role name, as GetRoleName answers
};

BusRole bus_role(Role role);

// The bus's role of the application object.
inline constexpr BusRole application_role{75, "application"};

// The node's states as the bus's two 32-bit words of state bits.
std::array<std::uint32_t, 2> bus_states(const AccessNode& node);

// State numbers used by the bridge's events and tests.
inline constexpr std::uint32_t state_busy = 3;
inline constexpr std::uint32_t state_editable = 7;
inline constexpr std::uint32_t state_enabled = 8;
inline constexpr std::uint32_t state_focusable = 11;
inline constexpr std::uint32_t state_focused = 12;
inline constexpr std::uint32_t state_selectable = 22;
inline constexpr std::uint32_t state_selected = 23;
inline constexpr std::uint32_t state_sensitive = 24;
inline constexpr std::uint32_t state_showing = 25;
inline constexpr std::uint32_t state_single_line = 26;
inline constexpr std::uint32_t state_visible = 30;

} // namespace varo_ui::a11y::bus
