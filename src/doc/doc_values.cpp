/*
 * Decodes scalar values from the document into the numbers, texts, booleans and object handles the
 * sheet code uses. doc_number_of maps each numeric scalar kind onto int64. doc_get_u32 and
 * doc_u32_of narrow that result to uint32 and reject anything out of range. doc_get_true and
 * doc_is_true accept only a stored boolean true. The get_ functions look a key up with doc.get,
 * while doc_u32_of and doc_is_true take a value seen in place.
 */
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
                // Counters and timestamps give their stored integer as it is.
                return v.value;
            } else {
                // Every other scalar kind, text and booleans among them, gives none.
                return std::nullopt;
            }
        },
        value);
}

namespace {

const automerge::ScalarValue* scalar_at(const std::optional<automerge::ValueEntry>& entry)
{
    // None for a missing key, and null when the entry holds no scalar.
    return entry ? entry->value.scalar() : nullptr;
}

std::optional<std::uint32_t> in_u32_range(std::optional<std::int64_t> number)
{
    // Rejects negatives and anything above 4294967295. For example, -1 and 4294967296 give none,
    // while 4294967295 passes; a Uint past the int64 range reads negative and is rejected too.
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

// The scalar a value in place holds, decoded; none for an object or a
// text (no text is a number or a boolean, and it is not copied).
std::optional<automerge::Value> non_text_scalar(const automerge::ValueView& value)
{
    if (value.is_object() || value.str()) {
        return std::nullopt;
    }
    return value.value();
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
    // Only a scalar std::string counts, so objects, numbers and booleans give none. The text is
    // moved out of the local entry.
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
    // Any numeric kind is accepted before the range check. A double goes through saturating_cast
    // first, so 3.7 is converted to an integer before being tested.
    return in_u32_range(doc_get_number(doc, obj, key));
}

std::optional<std::uint32_t> doc_u32_of(const automerge::ValueView& value)
{
    const std::optional<automerge::Value> scalar = non_text_scalar(value);
    // An object, a text or a value without a scalar gives none.
    if (!scalar || scalar->scalar() == nullptr) {
        return std::nullopt;
    }
    return in_u32_range(doc_number_of(*scalar->scalar()));
}

bool doc_is_true(const automerge::ValueView& value)
{
    const std::optional<automerge::Value> scalar = non_text_scalar(value);
    // Only a bool scalar that is true counts, so the integer 1 reads false.
    const bool* flag = scalar && scalar->scalar() ? std::get_if<bool>(scalar->scalar()) : nullptr;
    return flag != nullptr && *flag;
}

bool doc_get_true(const automerge::Document& doc, const automerge::ObjId& obj, std::string_view key)
{
    const auto entry = doc.get(obj, key);
    const automerge::ScalarValue* scalar = scalar_at(entry);
    // The same rule for a key's value: a missing key, 1 or "true" all give false.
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
    // object_of gives the handle only when the value is an object of the requested type, so a list
    // where a map is asked for gives none.
    return entry->value.object_of(type);
}

} // namespace zellix
