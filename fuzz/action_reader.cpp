// Feeds arbitrary bytes to the action and operation readers. Whatever
// they accept must write back to text that reads as the same value, and
// writing that again must give the same bytes.
#include "actions/action_json.hpp"
#include "actions/debug_text.hpp"
#include "actions/operation_json.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto action = zellix::deserialize_action(text)) {
        const std::string written = zellix::write_action_json(*action);
        const auto again = zellix::deserialize_action(written);
        check(again.has_value() && *again == *action);
        check(zellix::write_action_json(*again) == written);
        check(zellix::action_to_value(*action) == nlohmann::json::parse(written));
        check(!zellix::debug_text(*action).empty());
    } else {
        check(!action.error().message.empty() && action.error().line >= 1);
    }

    if (const auto operation = zellix::deserialize_operation(text)) {
        const std::string written = zellix::write_operation_json(*operation);
        const auto again = zellix::deserialize_operation(written);
        check(again.has_value() && *again == *operation);
        check(zellix::write_operation_json(*again) == written);
    }
    return 0;
}
