#pragma once
// Column specifications: each column of a change or document chunk is named
// by an id and the encoding of its data, and may be deflated. The file holds
// them as one integer: id << 4 | deflated << 3 | encoding.

#include <compare>
#include <cstdint>
#include <string>

namespace automerge::detail {

enum class ColumnType : std::uint8_t {
    group = 0,      // uleb counts of the rows of grouped columns
    actor = 1,      // uleb actor indexes, run-length encoded
    uleb = 2,       // uleb integers, run-length encoded
    delta = 3,      // sleb differences, run-length encoded
    boolean = 4,    // alternating run lengths, false first
    string = 5,     // length-prefixed UTF-8, run-length encoded
    value_meta = 6, // uleb length << 4 | value type, run-length encoded
    value_raw = 7,  // the value bytes themselves
};

struct ColumnSpec {
    std::uint32_t id = 0;
    ColumnType type = ColumnType::group;

    static constexpr std::uint32_t deflate_bit = 0x08;

    // The column number as written, with the deflate bit when `deflated`.
    constexpr std::uint32_t encode(bool deflated = false) const
    {
        return (id << 4) | (deflated ? deflate_bit : 0) | static_cast<std::uint32_t>(type);
    }
    // A column number as read (the deflate bit is the caller's to test).
    static constexpr ColumnSpec decode(std::uint32_t raw)
    {
        return {raw >> 4, static_cast<ColumnType>(raw & 0x07)};
    }

    friend constexpr bool operator==(ColumnSpec, ColumnSpec) = default;
    // The order columns are written in: by the column number without its deflate bit.
    friend constexpr std::strong_ordering operator<=>(ColumnSpec a, ColumnSpec b)
    {
        return a.encode() <=> b.encode();
    }
};

// The columns of the ops of a change or document.
namespace op_column {
inline constexpr ColumnSpec obj_actor{0, ColumnType::actor};
inline constexpr ColumnSpec obj_ctr{0, ColumnType::uleb};
inline constexpr ColumnSpec key_actor{1, ColumnType::actor};
inline constexpr ColumnSpec key_ctr{1, ColumnType::delta};
inline constexpr ColumnSpec key_str{1, ColumnType::string};
inline constexpr ColumnSpec id_actor{2, ColumnType::actor};
inline constexpr ColumnSpec id_ctr{2, ColumnType::delta};
inline constexpr ColumnSpec insert{3, ColumnType::boolean};
inline constexpr ColumnSpec action{4, ColumnType::uleb};
inline constexpr ColumnSpec value_meta{5, ColumnType::value_meta};
inline constexpr ColumnSpec value_raw{5, ColumnType::value_raw};
inline constexpr ColumnSpec pred_group{7, ColumnType::group};
inline constexpr ColumnSpec pred_actor{7, ColumnType::actor};
inline constexpr ColumnSpec pred_ctr{7, ColumnType::delta};
inline constexpr ColumnSpec succ_group{8, ColumnType::group};
inline constexpr ColumnSpec succ_actor{8, ColumnType::actor};
inline constexpr ColumnSpec succ_ctr{8, ColumnType::delta};
inline constexpr ColumnSpec expand{9, ColumnType::boolean};
inline constexpr ColumnSpec mark_name{10, ColumnType::string};
} // namespace op_column

// The columns of the change metadata of a document.
namespace change_column {
inline constexpr ColumnSpec actor{0, ColumnType::actor};
inline constexpr ColumnSpec seq{0, ColumnType::delta};
inline constexpr ColumnSpec max_op{1, ColumnType::delta};
inline constexpr ColumnSpec time{2, ColumnType::delta};
inline constexpr ColumnSpec message{3, ColumnType::string};
inline constexpr ColumnSpec deps_count{4, ColumnType::group};
inline constexpr ColumnSpec deps_index{4, ColumnType::delta};
inline constexpr ColumnSpec extra_meta{5, ColumnType::value_meta};
inline constexpr ColumnSpec extra_raw{5, ColumnType::value_raw};
} // namespace change_column

// Names for messages: "key_str", or "column 0x57" for one this store does
// not read.
std::string op_column_name(ColumnSpec spec);
std::string change_column_name(ColumnSpec spec);

} // namespace automerge::detail
