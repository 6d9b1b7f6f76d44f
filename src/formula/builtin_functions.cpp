#include "formula/builtin_functions.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "formula/aggregate_functions.hpp"
#include "formula/datetime_functions.hpp"
#include "formula/logical_functions.hpp"
#include "formula/lookup_functions.hpp"
#include "formula/math_functions.hpp"
#include "formula/text_functions.hpp"

namespace zellix {

namespace {

constexpr std::array<FunctionFamily, 6> families{
    eval_aggregate_function,
    eval_logical_function,
    eval_math_function,
    eval_text_function,
    eval_lookup_function,
    eval_datetime_function,
};

// At most this many names are remembered in a pass; a sheet uses far fewer
// than the library's 80.
constexpr std::size_t max_remembered_names = 32;

void remember_family(EvalContext& ctx, std::string_view name, std::uint8_t family)
{
    auto& known = ctx.function_families;
    if (known.size() >= max_remembered_names) {
        return;
    }
    for (const auto& entry : known) {
        if (entry.first == name) {
            return; // a nested call of the same name got there first
        }
    }
    known.emplace_back(std::string(name), family);
}

} // namespace

CellValue call_builtin_function(EvalContext& ctx, std::string_view name, std::span<const Expr> args)
{
    // A name called before goes straight to the family that claimed it:
    // families claim by name alone, so no other family would.
    std::optional<std::uint8_t> known;
    for (const auto& [remembered, family] : ctx.function_families) {
        if (remembered == name) {
            known = family;
            break;
        }
    }
    if (known) {
        if (std::optional<CellValue> value = families[*known](ctx, name, args)) {
            return std::move(*value);
        }
    }
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (std::optional<CellValue> value = families[i](ctx, name, args)) {
            remember_family(ctx, name, static_cast<std::uint8_t>(i));
            return std::move(*value);
        }
    }
    return CellValue::error(ErrorKind::NameError);
}

} // namespace zellix
