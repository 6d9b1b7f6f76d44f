#pragma once
// Reading scalars out of the workbook document. A value of the wrong kind
// reads as absent; numbers are accepted in every numeric kind the store has.

#include "automerge/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zellix {

// The number a scalar holds: a signed integer as it is, an unsigned one as
// its 64-bit two's-complement value, a float truncated toward zero
// (saturating, NaN as 0), a counter or a timestamp by its value. Any other
// kind is no number.
std::optional<std::int64_t> doc_number_of(const automerge::ScalarValue& value) noexcept;

// The key's winning value read as a number (above), or none.
std::optional<std::int64_t> doc_get_number(const automerge::Document& doc, const automerge::ObjId& obj,
                                           std::string_view key);

// The key's winning value when it is a text scalar.
std::optional<std::string> doc_get_text(const automerge::Document& doc, const automerge::ObjId& obj,
                                        std::string_view key);

// The key's winning value read as a number when it lies in 0 to 4294967295.
std::optional<std::uint32_t> doc_get_u32(const automerge::Document& doc, const automerge::ObjId& obj,
                                         std::string_view key);

// True only when the key's winning value is the boolean true.
bool doc_get_true(const automerge::Document& doc, const automerge::ObjId& obj, std::string_view key);

// The same readings of a value seen in place (Document::visit_entries),
// without copying it.
std::optional<std::uint32_t> doc_u32_of(const automerge::ValueView& value);
bool doc_is_true(const automerge::ValueView& value);

// The id of the object at a map key or list position when its winning value
// is an object of that type.
std::optional<automerge::ObjId> doc_get_object(const automerge::Document& doc, const automerge::ObjId& obj,
                                               automerge::Prop prop, automerge::ObjType type);

} // namespace zellix
