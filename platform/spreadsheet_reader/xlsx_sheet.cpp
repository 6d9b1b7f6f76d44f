/*
 * Turns one worksheet part into SheetCells by streaming its XML through a SheetHandler that feeds
 * a SheetBuilder. The handler keeps the current row and column so that cells without an r
 * attribute follow the previous one, gathers each cell's value, formula and inline text while its
 * c element is open, and builds the cell when the element closes. Cell values are typed by the t
 * attribute, using the package's shared strings and the style's DateDisplay; shared formulas are
 * remembered by group id and shifted for their followers. read_xlsx_sheet tries the plain XML
 * reader first and falls back to expat, restoring the cell budget between the two attempts.
 */
#include "spreadsheet_reader/xlsx_sheet.hpp"

#include <charconv>
#include <map>

#include "spreadsheet_reader/iso_datetime.hpp"
#include "spreadsheet_reader/plain_xml.hpp"
#include "spreadsheet_reader/xml_stream.hpp"

namespace spreadsheet_reader::detail {

namespace {

// Removes only spaces, tabs, newlines and carriage returns from both ends.
std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// "B12" or "$B$12" → zero-based (row, col); saturates far beyond the grid
// so that the sheet builder refuses it.
struct Reference {
    std::uint64_t row = 0;
    std::uint64_t col = 0;
};

std::optional<Reference> parse_reference(std::string_view s)
{
    // Values are capped at 2^40, so huge references cannot overflow yet stay far outside any grid.
    constexpr std::uint64_t far = std::uint64_t{1} << 40;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') {
        ++i;
    }
    std::uint64_t col = 0;
    const std::size_t letters_start = i;
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) {
        // Clearing bit 0x20 upper-cases an ASCII letter, so "b12" reads like "B12".
        const char up = static_cast<char>(s[i] & ~0x20);
        // Letters count in base 26 with A as 1: "B" gives 2 and "AA" gives 1*26+1 = 27.
        col = std::min(far, col * 26 + static_cast<std::uint64_t>(up - 'A' + 1));
        ++i;
    }
    if (i == letters_start) {
        return std::nullopt;
    }
    if (i < s.size() && s[i] == '$') {
        ++i;
    }
    std::uint64_t row = 0;
    const std::size_t digits_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        row = std::min(far, row * 10 + static_cast<std::uint64_t>(s[i] - '0'));
        ++i;
    }
    // Needs at least one digit, nothing after the digits and a row of at least 1, so "B", "B0" and
    // "B12x" are refused.
    if (i == digits_start || i != s.size() || row == 0) {
        return std::nullopt;
    }
    // Both counts start at 1 and the letters guarantee col >= 1, so "B12" gives row 11, col 1.
    return Reference{row - 1, col - 1};
}

// The master cell of a shared formula group: its text and the position its relative references
// count from.
struct SharedFormula {
    std::string text;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
};

// An XmlHandler that tracks which element of sheetData is open and turns each c element into one
// call to SheetBuilder::put.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(const XlsxPackage& package, const std::string& sheet_name, const Options& options, CellBudget& budget)
        : package_(package), options_(options), builder_(sheet_name, options.limits, budget)
    {
    }

    SheetCells finish() { return builder_.finish(); }

    Status start(const XmlName& name, const XmlAttributes& a) override
    {
        const std::string_view n = name.local;
        if (n == "sheetData") {
            in_data_ = true;
        } else if (!in_data_) {
            return {};
        } else if (n == "row") {
            // A row without a usable r attribute follows the previous row; r is one-based, so
            // r="5" gives row 4.
            row_ = next_row_;
            if (const auto r = a.get({}, "r")) {
                std::uint64_t value = 0;
                const auto [end, ec] = std::from_chars(r->data(), r->data() + r->size(), value);
                if (ec == std::errc() && end == r->data() + r->size() && value >= 1) {
                    row_ = value - 1;
                }
            }
            next_row_ = row_ + 1;
            next_col_ = 0;
        } else if (n == "c") {
            start_cell(a);
        } else if (in_cell_) {
            if (n == "v") {
                in_value_ = true;
            } else if (n == "f") {
                in_formula_ = true;
                formula_kind_ = std::string(a.get({}, "t").value_or("normal"));
                formula_group_ = std::string(a.get({}, "si").value_or(""));
            } else if (n == "is") {
                in_inline_ = true;
            } else if (n == "rPh") {
                ++phonetic_depth_;
            } else if (n == "t" && in_inline_ && phonetic_depth_ == 0) {
                in_inline_text_ = true;
                pending_run_.clear();
            }
        }
        return {};
    }

    Status end(const XmlName& name) override
    {
        const std::string_view n = name.local;
        if (n == "sheetData") {
            in_data_ = false;
        } else if (!in_cell_) {
            return {};
        } else if (n == "v") {
            in_value_ = false;
        } else if (n == "f") {
            in_formula_ = false;
        } else if (n == "is") {
            in_inline_ = false;
        } else if (n == "rPh") {
            --phonetic_depth_;
        } else if (n == "t" && in_inline_text_) {
            in_inline_text_ = false;
            inline_text_ += decode_ooxml_escapes(pending_run_);
        } else if (n == "c") {
            in_cell_ = false;
            return finish_cell();
        }
        return {};
    }

    Status text(std::string_view chars) override
    {
        // Text goes to the value, the formula or the current inline run, whichever element is
        // open; other text is neither charged nor kept.
        std::string* target = in_value_ ? &value_text_
                              : in_formula_ ? &formula_text_
                              : in_inline_text_ ? &pending_run_
                                                : nullptr;
        if (target == nullptr) {
            return {};
        }
        // Every kept byte is charged to the builder first, so an oversized part is refused as its
        // text arrives.
        if (Status st = builder_.charge_text(chars.size()); !st) {
            return st;
        }
        target->append(chars);
        return {};
    }

private:
    void start_cell(const XmlAttributes& a)
    {
        in_cell_ = true;
        cell_row_ = row_;
        // Without a usable r attribute the cell takes the next column of its row; with one, the
        // column after it becomes the next default.
        cell_col_ = next_col_;
        if (const auto r = a.get({}, "r")) {
            if (const auto ref = parse_reference(*r)) {
                cell_row_ = ref->row;
                cell_col_ = ref->col;
            }
        }
        next_col_ = cell_col_ + 1;
        type_ = std::string(a.get({}, "t").value_or("n"));
        style_ = 0;
        if (const auto s = a.get({}, "s")) {
            // A missing or unparsable s leaves style 0.
            std::from_chars(s->data(), s->data() + s->size(), style_);
        }
        value_text_.clear();
        formula_text_.clear();
        inline_text_.clear();
        formula_kind_.clear();
        formula_group_.clear();
        phonetic_depth_ = 0;
    }

    // A style index past the cellXfs list counts as not a date.
    DateDisplay date_display() const
    {
        return style_ < package_.cell_formats.size() ? package_.cell_formats[style_] : DateDisplay::NotDate;
    }

    Result<Cell> value()
    {
        const std::string_view v = trim(value_text_);
        // Inline strings take their text from the is runs; any v element is ignored.
        if (type_ == "inlineStr") {
            return Cell{Text{std::move(inline_text_)}};
        }
        // An empty v means an empty cell, except for formula strings ("str"), whose empty result
        // is text.
        if (v.empty() && type_ != "str") {
            return Cell{Nothing{}};
        }
        if (type_ == "s") {
            std::size_t index = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
            // The index must be all digits and within the shared strings, otherwise the whole
            // sheet is refused.
            if (ec != std::errc() || end != v.data() + v.size() || index >= package_.shared_strings.size()) {
                return ReadError{"a cell names shared string " + std::string(v) + ", which the workbook does not have"};
            }
            const std::string_view s = package_.shared_strings.at(index);
            // The copied shared string counts against the text budget like the sheet's own text.
            if (Status st = builder_.charge_text(s.size()); !st) {
                return st.error();
            }
            return Cell{Text{std::string(s)}};
        }
        if (type_ == "str") {
            return Cell{Text{decode_ooxml_escapes(value_text_)}};
        }
        if (type_ == "b") {
            // Any other value, "0" included, reads as false.
            return Cell{Boolean{v == "1" || v == "true" || v == "TRUE"}};
        }
        if (type_ == "e") {
            if (const auto kind = cell_error_from_text(v)) {
                return Cell{ErrorCell{*kind}};
            }
            // An unknown error text is kept as plain text rather than dropped.
            return Cell{Text{std::string(v)}};
        }
        if (type_ == "d") {
            if (const auto serial = serial_from_iso_datetime(v)) {
                return Cell{DateTime{*serial, date_display() == DateDisplay::TimeOnly}};
            }
            // An ISO text that gives no serial is kept as written.
            return Cell{DateTimeIso{std::string(v)}};
        }
        // Type "n" and any unknown type are read as numbers; text that is not a number is kept as
        // text.
        auto number = number_cell(v);
        if (!number) {
            return Cell{Text{std::string(v)}};
        }
        const DateDisplay display = date_display();
        if (display == DateDisplay::NotDate) {
            return *number;
        }
        double serial = 0;
        // Date serials may be written as integers or floats; both are turned into a double.
        if (const auto* i = std::get_if<Integer>(&*number)) {
            serial = static_cast<double>(i->value);
        } else {
            serial = std::get<Float>(*number).value;
        }
        if (display == DateDisplay::Date) {
            if (package_.date1904) {
                serial += 1462; // 1904-01-01 in the 1899-12-30 count
            } else if (serial >= 1 && serial < 60) {
                serial += 1; // the 1900 count has a 29 February 1900 that never was
            }
        }
        return Cell{DateTime{serial, display == DateDisplay::TimeOnly}};
    }

    // The cell's formula text, expanding a shared formula's followers.
    std::string formula()
    {
        // The first cell of a group carries the text and becomes the master; later cells of the
        // group have an empty f element and are derived from it.
        if (formula_kind_ == "shared" && !formula_group_.empty()) {
            if (!trim(formula_text_).empty()) {
                // The cell limit also caps the masters remembered; past it, later masters are not
                // stored and their followers get no formula.
                if (shared_.size() < options_.limits.max_cells) {
                    shared_[formula_group_] = SharedFormula{formula_text_, cell_row_, cell_col_};
                }
                return formula_text_;
            }
            // A follower before its master, or without a shift function, gets no formula.
            const auto master = shared_.find(formula_group_);
            if (master == shared_.end() || !options_.shift_formula) {
                return {};
            }
            // The shift is the follower's offset from the master: a master at B2 (row 1, col 1)
            // and a follower at D5 (row 4, col 3) give col_delta 2, row_delta 3.
            const auto col_delta = static_cast<std::int64_t>(cell_col_) - static_cast<std::int64_t>(master->second.col);
            const auto row_delta = static_cast<std::int64_t>(cell_row_) - static_cast<std::int64_t>(master->second.row);
            std::string shifted = options_.shift_formula(master->second.text, col_delta, row_delta);
            if (!builder_.charge_text(shifted.size())) {
                shifted.clear(); // the next charge refuses the sheet
                over_budget_ = true;
            }
            return shifted;
        }
        // Cells of a data table's range carry no formula of their own.
        if (formula_kind_ == "dataTable") {
            return {};
        }
        return formula_text_;
    }

    Status finish_cell()
    {
        auto v = value();
        if (!v) {
            return v.error();
        }
        std::string f = formula();
        // The shifted formula overran the text budget, so this extra charge makes the builder
        // return its refusal.
        if (over_budget_) {
            return builder_.charge_text(1);
        }
        // A formula of only blanks is stored as none.
        if (trim(f).empty()) {
            f.clear();
        }
        return builder_.put(cell_row_, cell_col_, std::move(*v), std::move(f));
    }

    const XlsxPackage& package_;
    const Options& options_;
    SheetBuilder builder_;
    // Masters by shared group id, kept for the whole sheet so followers in later rows can find
    // them.
    std::map<std::string, SharedFormula> shared_;

    bool in_data_ = false;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool in_formula_ = false;
    bool in_inline_ = false;
    bool in_inline_text_ = false;
    bool over_budget_ = false;
    int phonetic_depth_ = 0;
    std::uint64_t row_ = 0;
    std::uint64_t next_row_ = 0;
    std::uint64_t next_col_ = 0;
    std::uint64_t cell_row_ = 0;
    std::uint64_t cell_col_ = 0;
    std::string type_;
    std::size_t style_ = 0;
    std::string value_text_;
    std::string formula_text_;
    std::string formula_kind_;
    std::string formula_group_;
    std::string inline_text_;
    std::string pending_run_;
};

} // namespace

std::optional<CellError> cell_error_from_text(std::string_view text)
{
    // The texts must match exactly, case included.
    static constexpr std::pair<std::string_view, CellError> kinds[] = {
        {"#DIV/0!", CellError::Div0}, {"#N/A", CellError::NA},       {"#NAME?", CellError::Name},
        {"#NULL!", CellError::Null},  {"#NUM!", CellError::Num},     {"#REF!", CellError::Ref},
        {"#VALUE!", CellError::Value}, {"#GETTING_DATA", CellError::GettingData},
    };
    for (const auto& [name, kind] : kinds) {
        if (text == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<Cell> number_cell(std::string_view text)
{
    text = trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::int64_t whole = 0;
    // An integer is tried first, so "42" stays exact; "1.5", "1e3" or an integer past 64 bits
    // falls through to the double parse.
    if (const auto [end, ec] = std::from_chars(first, last, whole); ec == std::errc() && end == last) {
        return Cell{Integer{whole}};
    }
    // from_chars rejects a leading '+', so it is skipped here: "+3" gives Float 3.0, while "+"
    // alone still fails on first != last.
    if (*first == '+') {
        ++first;
    }
    double value = 0;
    // A value out of double range, such as "1e400", fails the parse, and the caller keeps the text
    // instead.
    if (const auto [end, ec] = std::from_chars(first, last, value); ec == std::errc() && end == last && first != last) {
        return Cell{Float{value}};
    }
    return std::nullopt;
}

Result<SheetCells> read_xlsx_sheet(ZipArchive& archive, std::uint64_t part, const XlsxPackage& package,
                                   const std::string& sheet_name, const Options& options, CellBudget& budget)
{
    {
        // Nearly every worksheet is plain XML; anything else is read again
        // by expat, from the budget as it was.
        const CellBudget budget_before = budget;
        // The plain handler charges the shared budget as it goes, so the budget is copied first.
        SheetHandler plain(package, sheet_name, options, budget);
        if (parse_plain_xml_entry(archive, part, options.limits, plain)) {
            return plain.finish();
        }
        // Undoes what the failed attempt charged, so the expat pass starts from the same budget.
        budget = budget_before;
    }
    SheetHandler handler(package, sheet_name, options, budget);
    if (Status st = parse_xml_entry(archive, part, options.limits, handler); !st) {
        return st.error();
    }
    return handler.finish();
}

} // namespace spreadsheet_reader::detail
