/*
 * Builds the internal clipboard of a copied block and the cell writes a paste makes. copy_cells
 * reads each cell through the reader callback, keeping its raw input and format, and builds the
 * shown text with tabs between cells and line feeds between rows. plan_clipboard_paste turns a
 * clipboard and a target into CellEdits: a cut's source clears come first, then the block, tiled
 * over the target when a copy divides it. plan_text_paste splits text into lines and fields and
 * types each field. Each function checks its cell count against clipboard_cell_limit before
 * reserving, and positions past 2^32 - 1 saturate through add_saturating.
 */
#include "interchange/cell_clipboard.hpp"

#include "actions/typed_write.hpp"
#include "cell_text/reference_rewrite.hpp"
#include "cell_text/value_display.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace zellix {

namespace {

constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t add_saturating(std::uint32_t base, std::uint64_t offset)
{
    // The offset is clamped to u32_max before the sum, so the 64-bit addition cannot overflow. For
    // example, base 4294967290 with offset 10 gives 4294967295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(u32_max, base + std::min(offset, u32_max)));
}

// a × b, saturating at 2^64 - 1.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    // On overflow this returns the maximum, so a later limit check refuses the count instead of
    // seeing a wrapped, small one.
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

std::string refusal(const char* verb, std::uint64_t cells)
{
    // For example, refusal("copy", 2000000) gives "Too many cells to copy: 2000000, at most "
    // followed by the limit.
    return std::string("Too many cells to ") + verb + ": " + std::to_string(cells) + ", at most "
        + std::to_string(clipboard_cell_limit);
}

void append_shown(std::string& text, const CopiedCell& cell)
{
    // A cell without an evaluated value adds nothing, leaving an empty field between its
    // separators.
    if (!cell.value) {
        return;
    }
    std::string shown = format_cell_value(*cell.value, cell.format, cell.raw);
    // Turning separator characters into spaces keeps one field per cell and one line per row, so
    // plan_text_paste reads the text back at the same positions.
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    text += shown;
}

} // namespace

Expected<CellClipboard, std::string> copy_cells(ClipboardArea area, const CopiedCellReader& read, bool cut)
{
    // The 64-bit arithmetic keeps a full-width block (c0 = 0, c1 = 2^32 - 1) at 2^32 instead of
    // wrapping to 0.
    const std::uint64_t width = std::uint64_t{area.c1} - area.c0 + 1;
    const std::uint64_t height = std::uint64_t{area.r1} - area.r0 + 1;
    // The check runs before any reserve, so an oversized block allocates nothing.
    if (const std::uint64_t cells = times(width, height); cells > clipboard_cell_limit) {
        return unexpected(refusal(cut ? "cut" : "copy", cells));
    }
    CellClipboard clipboard;
    clipboard.source_col = area.c0;
    clipboard.source_row = area.r0;
    clipboard.cut = cut;
    clipboard.rows.reserve(static_cast<std::size_t>(height));
    for (std::uint64_t i = 0; i < height; ++i) {
        if (i > 0) {
            clipboard.text += '\n';
        }
        std::vector<ClipboardCell>& row = clipboard.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(width));
        for (std::uint64_t j = 0; j < width; ++j) {
            if (j > 0) {
                clipboard.text += '\t';
            }
            // The casts cannot truncate: j < width means c0 + j <= c1, and likewise for rows.
            CopiedCell cell = read(static_cast<std::uint32_t>(area.c0 + j), static_cast<std::uint32_t>(area.r0 + i));
            append_shown(clipboard.text, cell);
            // raw is moved only after append_shown, which still reads it for formatting.
            row.push_back(ClipboardCell{std::move(cell.raw), cell.format});
        }
    }
    return clipboard;
}

Expected<PastePlan, std::string> plan_clipboard_paste(const CellClipboard& clipboard, ClipboardArea target)
{
    PastePlan plan;
    const std::uint64_t h = clipboard.rows.size();
    // The first row's length serves as the width of every row.
    const std::uint64_t w = h == 0 ? 0 : clipboard.rows.front().size();
    if (h == 0 || w == 0) {
        return plan;
    }
    std::uint64_t across = 1;
    std::uint64_t down = 1;
    if (!clipboard.cut) {
        const std::uint64_t target_w = std::uint64_t{target.c1} - target.c0 + 1;
        const std::uint64_t target_h = std::uint64_t{target.r1} - target.r0 + 1;
        // Only a copy repeats. The target must be larger and an exact multiple: w = 2 with
        // target_w = 6 gives across = 3, while target_w = 5 gives 1.
        across = target_w > w && target_w % w == 0 ? target_w / w : 1;
        down = target_h > h && target_h % h == 0 ? target_h / h : 1;
    }
    const std::uint64_t pasted = times(times(w, h), times(across, down));
    // A cut first clears its source cells that the pasted block does not
    // cover (a clipboard holds at most clipboard_cell_limit cells).
    const auto within = [](std::uint32_t start, std::uint64_t length, std::uint32_t position) {
        // position >= start is tested first, so the 64-bit subtraction never underflows.
        return position >= start && std::uint64_t{position} - start < length;
    };
    std::vector<CellEdit> clears;
    if (clipboard.cut) {
        for (std::uint64_t i = 0; i < h; ++i) {
            for (std::uint64_t j = 0; j < w; ++j) {
                const std::uint32_t col = add_saturating(clipboard.source_col, j);
                const std::uint32_t row = add_saturating(clipboard.source_row, i);
                // A cut pastes once, so the pasted block is w by h at the target. Source cells
                // inside it would be overwritten anyway and get no clear.
                if (!(within(target.c0, w, col) && within(target.r0, h, row))) {
                    clears.push_back(CellEdit{std::string(), col, row, NumberFormat::general()});
                }
            }
        }
    }
    // When pasted alone passes the limit, clears.size() is not added, so a saturated pasted cannot
    // overflow.
    const std::uint64_t writes = pasted > clipboard_cell_limit ? pasted : pasted + clears.size();
    if (writes > clipboard_cell_limit) {
        return unexpected(refusal("paste", writes));
    }

    // The clears come first in the writes, so a block overlapping the source lands after them.
    plan.writes = std::move(clears);
    plan.writes.reserve(static_cast<std::size_t>(writes));
    for (std::uint64_t ty = 0; ty < down; ++ty) {
        for (std::uint64_t tx = 0; tx < across; ++tx) {
            // Each repetition's shift is the target origin minus the source plus the tile offset.
            // For example, source col 2, c0 5, tx 1 and w 3 give 5 - 2 + 3 = 6.
            const std::int64_t col_shift = std::int64_t{target.c0} - clipboard.source_col + std::int64_t(tx * w);
            const std::int64_t row_shift = std::int64_t{target.r0} - clipboard.source_row + std::int64_t(ty * h);
            for (std::uint64_t i = 0; i < h; ++i) {
                const std::vector<ClipboardCell>& row = clipboard.rows[i];
                for (std::uint64_t j = 0; j < w && j < row.size(); ++j) {
                    const ClipboardCell& cell = row[j];
                    plan.writes.push_back(CellEdit{
                        clipboard.cut ? cell.raw : shift_formula_references(cell.raw, col_shift, row_shift),
                        add_saturating(target.c0, tx * w + j), add_saturating(target.r0, ty * h + i), cell.format});
                }
            }
        }
    }
    // w and h are at least 1 here, so across * w - 1 cannot underflow.
    plan.last_col = add_saturating(target.c0, across * w - 1);
    plan.last_row = add_saturating(target.r0, down * h - 1);
    return plan;
}

Expected<PastePlan, std::string> plan_text_paste(std::string_view text, std::uint32_t col, std::uint32_t row,
                                                 Currency currency)
{
    std::string clean;
    clean.reserve(text.size());
    // All carriage returns are removed, so CR LF line ends act as LF.
    std::copy_if(text.begin(), text.end(), std::back_inserter(clean), [](char c) { return c != '\r'; });
    // Only one final line feed goes, so "a\n\n" still pastes an empty second line.
    if (!clean.empty() && clean.back() == '\n') {
        clean.pop_back();
    }
    if (clean.empty()) {
        return unexpected(std::string("Clipboard is empty"));
    }
    // Every tab or line feed starts a new field, so this is the exact number of writes. For
    // example, "a\tb\nc" gives 3.
    const std::uint64_t fields =
        1 + static_cast<std::uint64_t>(std::count_if(clean.begin(), clean.end(), [](char c) {
            return c == '\t' || c == '\n';
        }));
    if (fields > clipboard_cell_limit) {
        return unexpected(refusal("paste", fields));
    }

    PastePlan plan;
    plan.writes.reserve(static_cast<std::size_t>(fields));
    std::string_view rest = clean;
    for (std::uint64_t line_index = 0;; ++line_index) {
        const std::size_t line_end = rest.find('\n');
        std::string_view line = rest.substr(0, line_end);
        const std::uint32_t at_row = add_saturating(row, line_index);
        for (std::uint64_t field_index = 0;; ++field_index) {
            const std::size_t field_end = line.find('\t');
            const std::string_view field = line.substr(0, field_end);
            const std::uint32_t at_col = add_saturating(col, field_index);
            plan.writes.push_back(typed_cell_write(WriteOrigin::Paste, field, at_col, at_row, currency));
            // This ends as the column of the last field on the last line, not of the widest line.
            plan.last_col = at_col;
            if (field_end == std::string_view::npos) {
                break;
            }
            line.remove_prefix(field_end + 1);
        }
        plan.last_row = at_row;
        if (line_end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(line_end + 1);
    }
    return plan;
}

} // namespace zellix
