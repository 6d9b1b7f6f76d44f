// Fuzzes the CSV reader. For any text: the fields come in row-major order,
// each non-empty; the bounded reader, under small limits, either names a
// limit or finds the same fields; and writing the fields back as a table
// and reading that text again gives the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/csv_reader.hpp"
#include "interchange/csv_writer.hpp"
#include "interchange/used_extent.hpp"

namespace {

bool same_fields(const zellix::CsvFields& a, const zellix::CsvFields& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a.key_at(i) == b.key_at(i)) || a.value_at(i) != b.value_at(i)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zellix::CsvFields fields = zellix::parse_csv(text);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields.value_at(i).empty() || (i > 0 && !zellix::row_major_less(fields.key_at(i - 1), fields.key_at(i)))) {
            std::abort();
        }
    }

    zellix::CsvImportLimits limits;
    limits.max_fields = 40;
    limits.max_text_bytes = 300;
    limits.max_field_bytes = 50;
    limits.grid_columns = 30;
    limits.grid_rows = 60;
    limits.max_dense_cells = 400;
    const auto bounded = zellix::parse_csv_bounded(text, limits);
    if (bounded && !same_fields(*bounded, fields)) {
        std::abort();
    }

    if (zellix::used_extent(fields).dense_cells() <= 100000) {
        const std::string written = zellix::export_csv_text(zellix::csv_import_table("fuzz", fields));
        if (!same_fields(zellix::parse_csv(written), fields)) {
            std::abort();
        }
    }
    return 0;
}
