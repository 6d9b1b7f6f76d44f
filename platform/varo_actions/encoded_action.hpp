#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo_actions::action {

// An action as the action system carries it: its kind and its payload,
// the bytes its decoder reads (JSON text for the kinds in use).
struct EncodedAction {
    std::string kind;
    std::vector<std::uint8_t> payload;

    bool operator==(const EncodedAction&) const = default;
};

// The payload seen as text, without copying.
inline std::string_view payload_text(const EncodedAction& encoded) noexcept
{
    return {reinterpret_cast<const char*>(encoded.payload.data()), encoded.payload.size()};
}

} // namespace varo_actions::action
