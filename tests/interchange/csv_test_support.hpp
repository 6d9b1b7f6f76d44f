#pragma once
// Fields of a CSV text written out for comparisons.

#include "interchange/csv_reader.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace zellix::test {

// (column, row, text) of every field, in row-major order.
using FieldList = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>;

inline FieldList field_list(const CsvFields& fields)
{
    FieldList out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out.emplace_back(fields.key_at(i).col, fields.key_at(i).row, fields.value_at(i));
    }
    return out;
}

// The fields of rows of field texts, as a reader keeps them: the non-empty ones.
inline FieldList field_list(const std::vector<std::vector<std::string>>& rows)
{
    FieldList out;
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                out.emplace_back(c, r, rows[r][c]);
            }
        }
    }
    return out;
}

} // namespace zellix::test
