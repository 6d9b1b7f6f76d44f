// Fuzzes reference rewriting, moving and listing with arbitrary formula
// texts. The first byte picks the row or column edited; the rest is the
// text. Any input must come back without crashing, and an insertion undone
// by a deletion at the same place must give the text back with its
// references written in upper case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "base/unicode_text.hpp"
#include "cell_text/formula_references.hpp"
#include "cell_text/reference_rewrite.hpp"

namespace {

constexpr std::uint32_t last = std::numeric_limits<std::uint32_t>::max();

void check_references(std::string_view text)
{
    const auto refs = zellix::formula_references(text);
    const std::size_t length = zellix::text::scalar_count(text);
    std::uint64_t previous_end = 0;
    for (const auto& ref : refs) {
        if (ref.start < previous_end || ref.start >= ref.end || ref.end > length || ref.c0 > ref.c1 ||
            ref.r0 > ref.r1) {
            std::abort();
        }
        previous_end = ref.end;
    }
    if (zellix::reference_color_slots(refs).size() != refs.size()) {
        std::abort();
    }
}

// Whether a reference reaches the last row or column, where an inserted
// row or column saturates and cannot be undone.
bool near_the_limit(std::string_view text)
{
    for (const auto& ref : zellix::formula_references(text)) {
        if (ref.c1 >= last - 1 || ref.r1 >= last - 1) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::uint32_t at = data[0];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

    check_references(raw);
    // Inserting at the very end moves nothing: every reference is only rewritten.
    const std::string written = zellix::rewrite_formula_refs_insert_row(raw, last);
    if (zellix::rewrite_formula_refs_insert_column(raw, last) != written) {
        std::abort();
    }
    if (raw.empty() || raw.front() != '=') {
        if (written != raw || zellix::shift_formula_references(raw, 1, 1) != raw) {
            std::abort();
        }
    }
    if (!near_the_limit(raw)) {
        const std::string rows =
            zellix::rewrite_formula_refs_delete_row(zellix::rewrite_formula_refs_insert_row(raw, at), at);
        const std::string columns =
            zellix::rewrite_formula_refs_delete_column(zellix::rewrite_formula_refs_insert_column(raw, at), at);
        if (rows != written || columns != written) {
            std::abort();
        }
    }
    const std::string moved = zellix::shift_formula_references(raw, static_cast<std::int8_t>(at), -3);
    check_references(moved);
    return 0;
}
