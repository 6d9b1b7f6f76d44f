/*
 * Rewrites a formula as XLSX or ODS stores it into the program's own syntax, in one left-to-right
 * pass. normalize_imported_formula strips blanks, one namespace prefix and one "=", then runs a
 * Normalizer that dispatches on each character. String literals and error values are copied whole,
 * and ";" becomes ",". Sheet-qualified references drop a name equal to `sheet` and are otherwise
 * replaced by the reference error. Bracketed ODS references are unwrapped, and names lose vendor
 * prefixes. The cursor `i_` and the output `out_` are the only state the handlers share.
 */
#include "interchange/imported_formula.hpp"

#include <cctype>
#include <optional>
#include <vector>

namespace zellix {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Letters, digits, "_", ".", "$" and any byte of a non-ASCII character: the
// characters of names, sheet names, references and numbers.
bool is_name_byte(char c)
{
    // Bytes at or above 0x80 count, so a multi-byte UTF-8 character stays inside one name and is
    // never split.
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '$' || u >= 0x80;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && equals_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

// A sheet name in single quotes from `at` (at the opening quote), doubled
// quotes standing for one; sets `end` past the closing quote. Nothing when
// it is not closed.
std::optional<std::string> quoted_name(std::string_view s, std::size_t at, std::size_t& end)
{
    // Example: from the first quote of 'It''s'!A1 the name is It's, and `end` lands on the "!".
    std::string name;
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        if (s[i] != '\'') {
            name.push_back(s[i]);
        } else if (i + 1 < s.size() && s[i + 1] == '\'') {
            name.push_back('\'');
            ++i;
        } else {
            end = i + 1;
            return name;
        }
    }
    return std::nullopt;
}

class Normalizer {
public:
    Normalizer(std::string_view text, std::string_view sheet) : s_(text), sheet_(sheet) {}

    // Every branch advances `i_` by at least one byte, so the loop always ends.
    std::string run()
    {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                copy_string_literal();
            } else if (c == '[') {
                bracketed_reference();
            } else if (c == ';') {
                out_.push_back(',');
                ++i_;
            } else if (c == '\'') {
                quoted_sheet_reference();
            } else if (c == '#') {
                error_value();
            } else if (is_name_byte(c)) {
                name();
            } else {
                out_.push_back(c);
                ++i_;
            }
        }
        return std::move(out_);
    }

private:
    // An empty `sheet_` matches no name, so with no sheet given every sheet-qualified reference
    // becomes foreign.
    bool is_own_sheet(std::string_view name) const { return !sheet_.empty() && equals_ignoring_ascii_case(name, sheet_); }

    void copy_string_literal()
    {
        // An unclosed literal runs to the end of the formula. A doubled quote such as "a""b" is
        // taken as two adjacent literals, and both are copied unchanged.
        const std::size_t close = s_.find('"', i_ + 1);
        const std::size_t end = close == std::string_view::npos ? s_.size() : close + 1;
        out_.append(s_.substr(i_, end - i_));
        i_ = end;
    }

    // "#REF!", "#N/A", "#DIV/0!", "#NAME?": copied whole, so that no part of
    // it reads as a name or a sheet reference.
    void error_value()
    {
        const std::size_t start = i_++;
        // Takes letters, digits and "/", then at most one "!" or "?". So "#DIV/0!" is copied
        // whole, while a following ")" is left for the main loop.
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) != 0 || s_[i_] == '/')) {
            ++i_;
        }
        if (i_ < s_.size() && (s_[i_] == '!' || s_[i_] == '?')) {
            ++i_;
        }
        out_.append(s_.substr(start, i_ - start));
    }

    // The reference after a sheet name and "!": cells, a range or "#REF!".
    std::string_view reference_after_bang()
    {
        const std::size_t start = i_;
        const auto take_part = [&] {
            // Each part is "#REF!" taken whole, or a run of letters, digits and "$". A range such
            // as A1:$B$3 is therefore taken as two parts around the ":".
            if (s_.substr(i_, 5) == "#REF!") {
                i_ += 5;
                return;
            }
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) != 0 || s_[i_] == '$')) {
                ++i_;
            }
        };
        take_part();
        if (i_ < s_.size() && s_[i_] == ':') {
            ++i_;
            take_part();
        }
        return s_.substr(start, i_ - start);
    }

    // "'Sheet name'!A1" in XLSX form.
    void quoted_sheet_reference()
    {
        std::size_t end = 0;
        const auto sheet = quoted_name(s_, i_, end);
        // Without a closing quote or a following "!", only the quote is copied. The scan resumes
        // after it, so the name's text is then handled as ordinary characters.
        if (!sheet || end >= s_.size() || s_[end] != '!') {
            out_.push_back(s_[i_]);
            ++i_;
            return;
        }
        i_ = end + 1;
        emit_sheet_reference(*sheet, reference_after_bang());
    }

    void emit_sheet_reference(std::string_view sheet, std::string_view reference)
    {
        // An empty reference gives foreign_sheet_reference even when the sheet named is the own
        // sheet.
        if (is_own_sheet(sheet) && !reference.empty()) {
            out_.append(reference);
        } else {
            out_.append(foreign_sheet_reference);
        }
    }

    void name()
    {
        const std::size_t start = i_;
        while (i_ < s_.size() && is_name_byte(s_[i_])) {
            ++i_;
        }
        std::string_view run = s_.substr(start, i_ - start);
        if (i_ < s_.size() && s_[i_] == '!') {
            ++i_; // "Sheet1!A1"
            emit_sheet_reference(run, reference_after_bang());
            return;
        }
        // An ordinary range such as A1:B2 also enters here. It is treated as a multi-sheet
        // reference only when the second name is followed by "!"; otherwise `run` is emitted below
        // as a name and the ":" is copied later.
        if (i_ + 1 < s_.size() && s_[i_] == ':' && (is_name_byte(s_[i_ + 1]) || s_[i_ + 1] == '\'')) {
            // "Sheet1:Sheet3!A1" names several sheets.
            std::size_t j = i_ + 1;
            if (s_[j] == '\'') {
                std::size_t end = 0;
                // An unclosed quoted name leaves `j` on the quote, so the "!" test fails and the
                // run is emitted as a name.
                j = quoted_name(s_, j, end) ? end : j;
            } else {
                while (j < s_.size() && is_name_byte(s_[j])) {
                    ++j;
                }
            }
            if (j < s_.size() && s_[j] == '!') {
                i_ = j + 1;
                // The reference is consumed and discarded; one foreign reference stands for the
                // whole multi-sheet reference.
                reference_after_bang();
                out_.append(foreign_sheet_reference);
                return;
            }
        }
        // Newer functions are stored under a prefix ("_xlfn.CONCAT",
        // "COM.MICROSOFT.CONCAT" in ODS).
        while (true) {
            // The loop strips stacked prefixes as well, matching without regard to case:
            // "_xlfn._xlws.SORT" gives "SORT".
            if (starts_with_ignoring_case(run, "_xlfn.") || starts_with_ignoring_case(run, "_xlws.")) {
                run.remove_prefix(6);
            } else if (starts_with_ignoring_case(run, "COM.MICROSOFT.")) {
                run.remove_prefix(14);
            } else {
                break;
            }
        }
        out_.append(run);
    }

    // After an XLSX external workbook index "[1]": the sheet name, "!" and
    // the reference, given as one foreign reference.
    bool external_sheet_reference()
    {
        // Called with `i_` just past the "]". On false, `i_` is unchanged and the caller emits the
        // bracket's contents as an ordinary reference.
        std::size_t j = i_;
        if (j < s_.size() && s_[j] == '\'') {
            std::size_t end = 0;
            if (!quoted_name(s_, j, end)) {
                return false;
            }
            j = end;
        } else {
            while (j < s_.size() && is_name_byte(s_[j])) {
                ++j;
            }
        }
        if (j == i_ || j >= s_.size() || s_[j] != '!') {
            return false;
        }
        i_ = j + 1;
        reference_after_bang();
        out_.append(foreign_sheet_reference);
        return true;
    }

    // "[.A1:.B3]", "[$Sheet1.A1]", "['Other data'.A1]": ODS references.
    void bracketed_reference()
    {
        // `pieces` and `sheets` grow together, one entry per ":"-separated part, so index p of one
        // always belongs with index p of the other.
        std::vector<std::string> pieces(1);
        std::vector<std::optional<std::string>> sheets(1);
        bool foreign = false;
        std::size_t j = i_ + 1;
        for (; j < s_.size() && s_[j] != ']'; ++j) {
            const char c = s_[j];
            if (c == '\'') {
                std::size_t end = 0;
                const auto name = quoted_name(s_, j, end);
                if (!name) {
                    // An unclosed quote ends the scan: the rest of the formula is consumed by this
                    // reference.
                    j = s_.size();
                    break;
                }
                sheets.back() = *name;
                j = end - 1;
            } else if (c == ':') {
                pieces.emplace_back();
                sheets.emplace_back();
            } else if (c == '#' && j + 1 < s_.size() && s_[j + 1] == '$') {
                foreign = true; // "'file:///book.ods'#$Sheet1.A1": another workbook
                pieces.back().push_back(c);
            } else {
                pieces.back().push_back(c);
            }
        }
        i_ = j < s_.size() ? j + 1 : s_.size();
        // Only a single, unquoted, all-digit piece is tried as an external workbook index.
        if (pieces.size() == 1 && !sheets[0] && !pieces[0].empty() &&
            pieces[0].find_first_not_of("0123456789") == std::string::npos && external_sheet_reference()) {
            return; // "[1]Sheet1!A1": a sheet of another workbook
        }
        std::string joined;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            std::string& piece = pieces[p];
            std::optional<std::string>& sheet = sheets[p];
            // The last "." splits sheet from cell. "$Sheet1.A1" gives sheet Sheet1 and piece A1.
            // In ".A1" the prefix is empty, so it names no sheet and stays local. A quoted sheet
            // already stored is not overwritten.
            const std::size_t dot = piece.rfind('.');
            if (dot != std::string::npos) {
                if (!sheet) {
                    std::string_view prefix = std::string_view(piece).substr(0, dot);
                    if (!prefix.empty() && prefix.front() == '$') {
                        prefix.remove_prefix(1);
                    }
                    if (!prefix.empty()) {
                        sheet = std::string(prefix);
                    }
                }
                piece = piece.substr(dot + 1);
            }
            // One part on another sheet makes the whole range foreign: "[.A1:$Other.B3]" becomes
            // the reference error.
            if (sheet && !is_own_sheet(*sheet)) {
                foreign = true;
            }
            if (p > 0) {
                joined.push_back(':');
            }
            joined += piece;
        }
        if (foreign) {
            out_.append(foreign_sheet_reference);
        } else {
            out_.append(joined);
        }
    }

    std::string_view s_;
    std::string_view sheet_;
    std::size_t i_ = 0;
    std::string out_;
};

} // namespace

// Example: " of:=SUM([.A1:.A3]) " loses its blanks, "of:" and "=", and the Normalizer turns the
// rest into "=SUM(A1:A3)". Namespace prefixes are matched with exact case.
std::string normalize_imported_formula(std::string_view formula, std::string_view sheet)
{
    while (!formula.empty() && is_blank(formula.front())) {
        formula.remove_prefix(1);
    }
    while (!formula.empty() && is_blank(formula.back())) {
        formula.remove_suffix(1);
    }
    for (const std::string_view prefix : {"of:", "oooc:", "msoxl:"}) {
        if (formula.substr(0, prefix.size()) == prefix) {
            formula.remove_prefix(prefix.size());
            break;
        }
    }
    // The "=" is dropped here and added back below, so a formula given with or without one comes
    // out with exactly one.
    if (!formula.empty() && formula.front() == '=') {
        formula.remove_prefix(1);
    }
    return "=" + Normalizer(formula, sheet).run();
}

} // namespace zellix
