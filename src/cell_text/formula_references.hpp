#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Listing the cell and range references of a formula text, for highlighting
// them and for writing them in other notations. The scan is the one that
// reference rewriting uses: string literals, function names and the
// exponent of a number are passed over.
namespace zellix {

struct FormulaReference {
    // Plain A1 form without "$": "B3", or "A1:C4" from top-left to bottom-right.
    std::string label;
    // Character (not byte) positions in the scanned text: the reference's
    // first character and the one just after its last.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Zero-based corners, normalised: c0 <= c1 and r0 <= r1.
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;

    friend bool operator==(const FormulaReference&, const FormulaReference&) = default;
};

// Where a reference sits in a scanned text (byte offsets of its first
// character and of the one after its last) and the cells it covers, with
// normalised corners; `range` when it was written as two addresses.
struct ReferenceSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t c0 = 0;
    std::uint32_t r0 = 0;
    std::uint32_t c1 = 0;
    std::uint32_t r1 = 0;
    bool range = false;
};

// The references of `text` in text order into `out` (cleared first), without
// their labels: the scan of formula_references for callers that only need
// the cells and read many formulas into one buffer.
void scan_references(std::string_view text, std::vector<ReferenceSpan>& out);

// The references of `text` in text order. Two addresses joined by ":",
// white space allowed around it, make one range; "B2:A1" reads as A1:B2.
std::vector<FormulaReference> formula_references(std::string_view text);

// One colour slot per reference, in the same order: equal labels share a
// slot, and each new label takes the next number from 0. Labels carry no
// "$" and ranges are normalised, so $A$1 and A1, or B2:A1 and A1:B2, share.
std::vector<std::size_t> reference_color_slots(std::span<const FormulaReference> references);

} // namespace zellix
