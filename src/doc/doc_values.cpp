#include "doc/doc_values.hpp"

#include "base/checked_cast.hpp"

#include <limits>
#include <type_traits>
#include <variant>

namespace zellix {

std::optional<std::int64_t> doc_number_of(const automerge::ScalarValue& value) noexcept
{
    return std::visit(
        [](const auto& v) -> std::optional<std::int64_t> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int64_t>) {
                return v;
            } else if constexpr (std::is_same_v<V, automerge::Uint>) {
                // Two's complement: values past the signed range read negative.
                return static_cast<std::int64_t>(v.value);
            } else if constexpr (std::is_same_v<V, double>) {
                return saturating_cast<std::int64_t>(v);
            } else if constexpr (std::is_same_v<V, automerge::Counter> || std::is_same_v<V, automerge::Timestamp>) {
                return v.value;
            } else {
                return std::nullopt;
            }
        },
        value);
}

namespace {

const automerge::ScalarValue* scalar_at(const std::optional<automerge::ValueEntry>& entry)
{
    return entry ? entry->value.scalar() : nullptr;
}

} // namespace

std::optional<std::int64_t> doc_get_number(const automerge::Document& doc, const automerge::ObjId& obj,
                                           std::string_view key)
{
    const auto entry = doc.get(obj, key);
    const automerge::ScalarValue* scalar = scalar_at(entry);
    if (scalar == nullptr) {
        return std::nullopt;
    }
    return doc_number_of(*scalar);
}

std::optional<std::string> doc_get_text(const automerge::Document& doc, const automerge::ObjId& obj,
                                        std::string_view key)
{
    auto entry = doc.get(obj, key);
    if (!entry) {
        return std::nullopt;
    }
    if (auto* scalar = std::get_if<automerge::ScalarValue>(&entry->value.content)) {
        if (auto* text = std::get_if<std::string>(scalar)) {
            return std::move(*text);
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> doc_get_u32(const automerge::Document& doc, const automerge::ObjId& obj,
                                         std::string_view key)
{
    const auto number = doc_get_number(doc, obj, key);
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

bool doc_get_true(const automerge::Document& doc, const automerge::ObjId& obj, std::string_view key)
{
    const auto entry = doc.get(obj, key);
    const automerge::ScalarValue* scalar = scalar_at(entry);
    const bool* flag = scalar ? std::get_if<bool>(scalar) : nullptr;
    return flag != nullptr && *flag;
}

std::optional<automerge::ObjId> doc_get_object(const automerge::Document& doc, const automerge::ObjId& obj,
                                               automerge::Prop prop, automerge::ObjType type)
{
    const auto entry = doc.get(obj, prop);
    if (!entry) {
        return std::nullopt;
    }
    return entry->value.object_of(type);
}

} // namespace zellix
