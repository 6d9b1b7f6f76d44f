/*
 * Rewrites the cell references inside a formula's text, either for a row or column being inserted
 * or deleted, or for the whole formula being shifted by a column and row offset. Each public
 * function supplies a rule that maps one scanned reference token to what should be written in its
 * place. rewrite_references walks the candidates found by reference_scan, asks the rule about each
 * token that splits cleanly, and splices in only the tokens that change. All other text is copied
 * unchanged. Tokens whose letters or digits the rule cannot read are kept as they stand.
 */
#include "model/reference_rewrite.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "formula/a1.hpp"
#include "formula/checked_cast.hpp"
#include "model/reference_scan.hpp"
#include "model/saturating_arithmetic.hpp"

namespace zellix {

namespace {

using reference_scan::ReferenceToken;

// What a rule writes in place of an accepted token.
struct WrittenReference {
    bool deleted = false; // the whole token becomes "#REF!"
    bool moved = false;   // the column or the row number differs from the token's
    bool column_absolute = false;
    std::uint32_t col = 0;
    bool row_absolute = false;
    std::int64_t row_number = 0; // 1-based as written; may exceed 32 bits when "$"-marked
};

// Parses the whole of `digits` as Int and gives nothing on overflow or on any trailing character,
// so "12a", or a row number past Int's range, is rejected.
template <typename Int>
std::optional<Int> read_digits(std::string_view digits) noexcept
{
    Int value{};
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

void append_reference(std::string& out, const WrittenReference& ref)
{
    if (ref.deleted) {
        out += "#REF!";
        return;
    }
    if (ref.column_absolute) {
        out += '$';
    }
    out += column_letters(ref.col);
    if (ref.row_absolute) {
        out += '$';
    }
    std::array<char, 24> digits{};
    // 24 characters hold any 64-bit value in decimal, sign included, so to_chars cannot run out of
    // room here.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), ref.row_number);
    out.append(digits.data(), result.ptr);
}

// Whether an unmoved reference token reads exactly as it would be written:
// upper-case letters and a row number without leading zeros.
bool is_written_form(const ReferenceToken& token) noexcept
{
    for (char c : token.letters) {
        if (c >= 'a' && c <= 'z') {
            return false;
        }
    }
    return token.digits.front() != '0';
}

// Copies the formula `raw` with every accepted reference token replaced by
// the rule's result. The text between replaced tokens is copied in runs.
template <typename Rule>
std::string rewrite_references(std::string_view raw, Rule rule)
{
    // A text without a leading "=" is a constant, not a formula, and comes back unchanged.
    if (raw.empty() || raw.front() != '=') {
        return std::string(raw);
    }
    const std::string_view body = raw.substr(1);
    std::string out;
    out.reserve(raw.size() + 8);
    out += '=';
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (const auto span = reference_scan::next_reference_candidate(body, pos)) {
        // The scan always resumes after the candidate, even a rejected one, so no text is examined
        // twice.
        pos = span->end;
        const auto token = reference_scan::split_reference_token(body.substr(span->begin, span->end - span->begin));
        if (!token) {
            continue;
        }
        const std::optional<WrittenReference> written = rule(*token);
        // A deleted or moved reference is always rewritten. An unmoved one is rewritten only when
        // it is not in written form, so "=a01" with nothing moved still becomes "=A1".
        if (!written || (!written->deleted && !written->moved && is_written_form(*token))) {
            continue; // copied with the run around it
        }
        // `copied` marks the start of body text not yet appended. The run before this token goes
        // out first.
        out.append(body.substr(copied, span->begin - copied));
        append_reference(out, *written);
        copied = span->end;
    }
    // The text after the last replaced token, or the whole body if nothing was replaced.
    out.append(body.substr(copied));
    return out;
}

enum class Axis { Row, Column };
enum class Edit { Insert, Delete };

std::string rewrite_structural(std::string_view raw, Axis axis, Edit edit, std::uint32_t at)
{
    return rewrite_references(raw, [axis, edit, at](const ReferenceToken& token) -> std::optional<WrittenReference> {
        const auto col = column_from_letters(token.letters);
        const auto row_number = read_digits<std::uint32_t>(token.digits);
        if (!col || !row_number || *row_number == 0) {
            return std::nullopt;
        }
        std::uint32_t moved_col = *col;
        std::uint32_t row = *row_number - 1;
        // `index` aliases the coordinate on the edited axis, so one block of insert and delete
        // logic serves both rows and columns.
        std::uint32_t& index = axis == Axis::Row ? row : moved_col;
        const std::uint32_t before = index;
        if (edit == Edit::Insert) {
            // Inserting at index 2 (row 3) moves A3, whose index is 2, to A4. A2 stays where it
            // is.
            if (index >= at) {
                index = saturating_cast<std::uint32_t>(std::uint64_t{index} + 1);
            }
        } else if (index == at) {
            // A reference to the deleted row or column itself cannot survive and becomes "#REF!".
            return WrittenReference{.deleted = true};
        } else if (index > at) {
            // Deleting index 2 moves A5 (index 4) to A4.
            --index;
        }
        return WrittenReference{
            .moved = index != before,
            .column_absolute = token.column_absolute,
            .col = moved_col,
            .row_absolute = token.row_absolute,
            // The written number saturates: row 4294967294 moved down is still written 4294967295.
            .row_number = saturating_cast<std::uint32_t>(std::int64_t{row} + 1),
        };
    });
}

} // namespace

std::string rewrite_formula_refs_insert_row(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Row, Edit::Insert, at);
}

std::string rewrite_formula_refs_delete_row(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Row, Edit::Delete, at);
}

std::string rewrite_formula_refs_insert_column(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Column, Edit::Insert, at);
}

std::string rewrite_formula_refs_delete_column(std::string_view raw, std::uint32_t at)
{
    return rewrite_structural(raw, Axis::Column, Edit::Delete, at);
}

std::string shift_formula_references(std::string_view raw, std::int64_t column_delta, std::int64_t row_delta)
{
    if (column_delta == 0 && row_delta == 0) {
        return std::string(raw);
    }
    // Absolute parts keep their value. Only the relative column and row get the deltas.
    return rewrite_references(raw, [column_delta, row_delta](const ReferenceToken& token) {
        std::optional<WrittenReference> written;
        const auto col = column_from_letters(token.letters);
        const auto row_number = read_digits<std::int64_t>(token.digits);
        if (!col || !row_number) {
            return written;
        }
        written = WrittenReference{
            .column_absolute = token.column_absolute,
            .col = *col,
            .row_absolute = token.row_absolute,
            .row_number = *row_number,
        };
        if (!token.column_absolute) {
            // saturating_cast raises a negative column to 0 and lowers one past 32 bits.
            written->col = saturating_cast<std::uint32_t>(saturating_add(*col, column_delta));
        }
        if (!token.row_absolute) {
            const std::int64_t moved = saturating_add(*row_number, row_delta);
            // A relative row shifted above row 1 clamps to 1: A2 shifted by -5 rows becomes A1.
            written->row_number = moved < 1 ? 1 : saturating_cast<std::uint32_t>(moved);
        }
        // `moved` compares against the values as read, so a clamp that lands back on the same
        // number counts as unmoved.
        written->moved = written->col != *col || written->row_number != *row_number;
        return written;
    });
}

} // namespace zellix
