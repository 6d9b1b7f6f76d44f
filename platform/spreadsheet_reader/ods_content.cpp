/*
 * Reads an OpenDocument spreadsheet: ManifestHandler checks the manifest for encryption, and
 * ContentHandler turns the content XML into sheets. ContentHandler receives start, end and text
 * events and counts element depth. It uses that depth both to skip whole subtrees (nested tables,
 * annotations, drawings, notes) and to tell when a cell or paragraph closes. Each table opens a
 * SheetBuilder. Rows and cells move a row and column cursor by their repeat counts, and each
 * finished cell is put as one block covering its repeats. read_ods_content runs the handler under
 * the plain XML reader first; if that declines, it restores the cell budget and reparses with
 * expat.
 */
#include "spreadsheet_reader/ods_content.hpp"

#include <charconv>
#include <memory>

#include "spreadsheet_reader/iso_datetime.hpp"
#include "spreadsheet_reader/plain_xml.hpp"
#include "spreadsheet_reader/xlsx_sheet.hpp"
#include "spreadsheet_reader/xml_stream.hpp"

namespace spreadsheet_reader::detail {

namespace {

constexpr std::string_view office_ns = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view table_ns = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view text_ns = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view calcext_ns = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::string_view manifest_ns = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
// Opening a table beyond this count fails the whole read.
constexpr std::size_t max_sheets = 65536;

// A repeat count: 1 when absent or unreadable; held at 2^32, far past any
// grid, so that sums of counts stay exact.
std::uint64_t repeat_count(std::optional<std::string_view> text)
{
    // Examples: absent, "0", "-1" or "3x" give 1; "5" gives 5; a number too large for 64 bits
    // gives 2^32.
    if (!text) {
        return 1;
    }
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec == std::errc::result_out_of_range) {
        return std::uint64_t{1} << 32;
    }
    if (ec != std::errc() || end != text->data() + text->size() || n == 0) {
        return 1;
    }
    return std::min<std::uint64_t>(n, std::uint64_t{1} << 32);
}

class ManifestHandler : public XmlHandler {
public:
    bool encrypted = false;
    Status start(const XmlName& name, const XmlAttributes&) override
    {
        // Any element named encryption-data in the manifest namespace, anywhere in the document,
        // sets the flag.
        encrypted = encrypted || name.is(manifest_ns, "encryption-data");
        return {};
    }
    Status end(const XmlName&) override { return {}; }
    Status text(std::string_view) override { return {}; }
};

struct PendingCell {
    std::string type;
    std::string value;
    std::string date_value;
    std::string time_value;
    std::string boolean_value;
    // Optional, so that an empty string-value attribute still overrides the paragraph text while
    // an absent one does not.
    std::optional<std::string> string_value;
    std::string formula;
    // Set when the calcext value-type attribute is "error".
    bool error = false;
    std::uint64_t repeat = 1;
    std::string text;
    // Counts the cell's paragraphs; each paragraph after the first is preceded by a line feed.
    std::size_t paragraphs = 0;
};

class ContentHandler : public XmlHandler {
public:
    ContentHandler(const Limits& limits, CellBudget& budget) : limits_(limits), budget_(budget) {}
    std::vector<OdsSheet> sheets;

    Status start(const XmlName& name, const XmlAttributes& a) override
    {
        // Depth rises on every start, skipped or not, so that end() can match saved depths.
        ++depth_;
        // Inside a skipped subtree nothing is read until end() reaches skip_from_ again.
        if (skip_from_ != 0) {
            return {};
        }
        if (in_cell_) {
            return start_in_cell(name, a);
        }
        if (name.is(office_ns, "spreadsheet")) {
            in_spreadsheet_ = true;
        } else if (!in_spreadsheet_) {
            return {};
        } else if (name.is(table_ns, "table")) {
            if (builder_) {
                skip_from_ = depth_; // a table inside a table is not a sheet
                return {};
            }
            if (sheets.size() >= max_sheets) {
                return ReadError{"the workbook has more than " + std::to_string(max_sheets) + " sheets"};
            }
            std::string sheet_name(a.get(table_ns, "name").value_or(""));
            // The sheet entry is pushed now, still empty, so that sheets.back() is the one the
            // builder fills when the table ends.
            builder_ = std::make_unique<SheetBuilder>(sheet_name, limits_, budget_);
            sheets.push_back({std::move(sheet_name), {}});
            // Rows start at zero for each sheet.
            row_ = 0;
        } else if (!builder_) {
            return {};
        } else if (name.is(table_ns, "table-row")) {
            row_repeat_ = repeat_count(a.get(table_ns, "number-rows-repeated"));
            // Columns restart at zero for each row, and row_repeat_ applies to every cell of this
            // row.
            col_ = 0;
        } else if (name.is(table_ns, "table-cell") || name.is(table_ns, "covered-table-cell")) {
            start_cell(a);
        }
        return {};
    }

    Status end(const XmlName& name) override
    {
        // The depth this element had in start(), which is what the saved depths are compared
        // against.
        const std::uint32_t depth = depth_--;
        if (skip_from_ != 0) {
            if (depth == skip_from_) {
                skip_from_ = 0;
            }
            return {};
        }
        if (in_cell_) {
            if (depth == cell_depth_) {
                in_cell_ = false;
                // The cell's own end tag: its value is built and put.
                return finish_cell();
            }
            // Closing a paragraph lets the next direct child be detected as a new paragraph.
            if (depth == paragraph_depth_) {
                paragraph_depth_ = 0;
            }
            return {};
        }
        if (name.is(table_ns, "table-row") && builder_) {
            // A row repeated 3 times starting at row 5 makes the next row start at 8.
            row_ += row_repeat_;
        } else if (name.is(table_ns, "table") && builder_) {
            // The builder's cells move into the sheet that was pushed when the table opened.
            sheets.back().cells = builder_->finish();
            builder_.reset();
        } else if (name.is(office_ns, "spreadsheet")) {
            in_spreadsheet_ = false;
        }
        return {};
    }

    Status text(std::string_view chars) override
    {
        // Text counts only inside a paragraph of a cell whose value is its text.
        if (in_cell_ && paragraph_depth_ != 0 && skip_from_ == 0 && collect_text_) {
            return append(chars);
        }
        return {};
    }

private:
    void start_cell(const XmlAttributes& a)
    {
        in_cell_ = true;
        cell_depth_ = depth_;
        paragraph_depth_ = 0;
        // Fresh state, so no attribute carries over from the previous cell.
        cell_ = PendingCell{};
        std::optional<std::string_view> repeat;
        // Attributes are matched by namespace URI and local name, so any prefix works.
        a.for_each([&](const XmlName& name, std::string_view value) {
            if (name.uri == office_ns) {
                if (name.local == "value-type") {
                    cell_.type = value;
                } else if (name.local == "value") {
                    cell_.value = value;
                } else if (name.local == "date-value") {
                    cell_.date_value = value;
                } else if (name.local == "time-value") {
                    cell_.time_value = value;
                } else if (name.local == "boolean-value") {
                    cell_.boolean_value = value;
                } else if (name.local == "string-value") {
                    cell_.string_value = std::string(value);
                }
            } else if (name.uri == table_ns) {
                if (name.local == "formula") {
                    cell_.formula = value;
                } else if (name.local == "number-columns-repeated") {
                    repeat = value;
                }
            } else if (name.uri == calcext_ns && name.local == "value-type") {
                cell_.error = value == "error";
            }
        });
        // The repeat count is read after all attributes, defaulting to 1. An untyped cell still
        // collects text below, and value() returns it as Text only when it had a paragraph.
        cell_.repeat = repeat_count(repeat);
        // Paragraphs are the value of text cells only; number, date and
        // boolean cells carry their value in attributes.
        collect_text_ = cell_.type.empty() || cell_.type == "string" || cell_.error;
    }

    Status start_in_cell(const XmlName& name, const XmlAttributes& a)
    {
        if (paragraph_depth_ == 0) {
            // Only a text:p or text:h directly inside the cell is a paragraph; any other child is
            // skipped whole.
            if (depth_ == cell_depth_ + 1 && (name.is(text_ns, "p") || name.is(text_ns, "h"))) {
                paragraph_depth_ = depth_;
                // The increment happens even when text is not collected, so paragraphs counts
                // every paragraph.
                if (cell_.paragraphs++ > 0 && collect_text_) {
                    return append("\n");
                }
            } else {
                skip_from_ = depth_; // annotations, drawings
            }
            return {};
        }
        // Inside a paragraph, elements of other namespaces, notes and ruby-text are skipped whole,
        // while other text elements such as spans pass their text through.
        if (name.uri != text_ns || name.local == "note" || name.local == "ruby-text") {
            skip_from_ = depth_;
            return {};
        }
        if (!collect_text_) {
            return {};
        }
        if (name.local == "s") {
            // text:s stands for c spaces, defaulting to 1; the count is charged before any space
            // is appended.
            const std::uint64_t count = repeat_count(a.get(text_ns, "c"));
            if (Status st = charge(count); !st) {
                return st;
            }
            cell_.text.append(static_cast<std::size_t>(count), ' ');
        } else if (name.local == "tab") {
            return append("\t");
        } else if (name.local == "line-break") {
            return append("\n");
        }
        return {};
    }

    // Passes the byte count to the sheet builder, and a failing status stops the parse. It is
    // reached only while a cell is open, so builder_ is set.
    Status charge(std::uint64_t bytes) { return builder_->charge_text(bytes); }

    Status append(std::string_view chars)
    {
        if (Status st = charge(chars.size()); !st) {
            return st;
        }
        cell_.text.append(chars);
        return {};
    }

    Cell value()
    {
        const std::string& t = cell_.type;
        if (cell_.error) {
            // An error cell whose text names a known error kind becomes that error; otherwise its
            // text is kept as Text.
            if (const auto kind = cell_error_from_text(cell_.text)) {
                return ErrorCell{*kind};
            }
            return Text{std::move(cell_.text)};
        }
        if (t == "float" || t == "percentage" || t == "currency") {
            if (auto number = number_cell(cell_.value)) {
                // A whole-number parse is turned back into a float, so these value types never
                // yield Integer.
                if (const auto* i = std::get_if<Integer>(&*number)) {
                    return Float{static_cast<double>(i->value)};
                }
                return *number;
            }
            // An unreadable office:value leaves the cell empty.
            return Nothing{};
        }
        if (t == "date") {
            if (const auto serial = serial_from_iso_datetime(cell_.date_value)) {
                return DateTime{*serial, false};
            }
            // A date that does not convert, such as one with a time zone, keeps its ISO text; an
            // empty attribute gives Nothing.
            return cell_.date_value.empty() ? Cell{Nothing{}} : Cell{DateTimeIso{cell_.date_value}};
        }
        if (t == "time") {
            if (const auto days = days_from_iso_duration(cell_.time_value)) {
                // The second DateTime field is true here and false for dates.
                return DateTime{*days, true};
            }
            return cell_.time_value.empty() ? Cell{Nothing{}} : Cell{DurationIso{cell_.time_value}};
        }
        if (t == "boolean") {
            // Only "true" and "1" are true; any other value, including an absent attribute, is
            // false.
            return Boolean{cell_.boolean_value == "true" || cell_.boolean_value == "1"};
        }
        // office:string-value overrides the paragraph text.
        if (t == "string" && cell_.string_value) {
            return Text{std::move(*cell_.string_value)};
        }
        if (t == "string" || (t.empty() && cell_.paragraphs > 0)) {
            return Text{std::move(cell_.text)};
        }
        return Nothing{};
    }

    Status finish_cell()
    {
        // Attribute text is charged only once the cell closes, while paragraph text was charged as
        // it arrived.
        if (cell_.string_value) {
            if (Status st = charge(cell_.string_value->size()); !st) {
                return st;
            }
        }
        if (Status st = charge(cell_.formula.size()); !st) {
            return st;
        }
        const Cell v = value();
        // The builder receives a block of row_repeat_ rows by cell_.repeat columns starting at
        // (row_, col_), and col_ then moves past it: from 4 with a repeat of 3, it becomes 7.
        Status st = builder_->put_block(row_, col_, row_repeat_, cell_.repeat, v, cell_.formula);
        col_ += cell_.repeat;
        return st;
    }

    const Limits& limits_;
    CellBudget& budget_;
    std::unique_ptr<SheetBuilder> builder_;
    bool in_spreadsheet_ = false;
    bool in_cell_ = false;
    bool collect_text_ = false;
    std::uint32_t depth_ = 0;
    std::uint32_t skip_from_ = 0;
    std::uint32_t cell_depth_ = 0;
    std::uint32_t paragraph_depth_ = 0;
    std::uint64_t row_ = 0;
    std::uint64_t row_repeat_ = 1;
    std::uint64_t col_ = 0;
    PendingCell cell_;
};

} // namespace

Result<bool> ods_manifest_has_encryption(ZipArchive& archive, const Limits& limits)
{
    // A package without a manifest counts as not encrypted.
    const auto index = archive.find("META-INF/manifest.xml");
    if (!index) {
        return false;
    }
    ManifestHandler handler;
    if (Status st = parse_xml_entry(archive, *index, limits, handler); !st) {
        return st.error();
    }
    return handler.encrypted;
}

Result<std::vector<OdsSheet>> read_ods_content(ZipArchive& archive, std::uint64_t content, const Limits& limits,
                                               CellBudget& budget)
{
    {
        // As a worksheet is: plain XML first, else expat from the start.
        const CellBudget budget_before = budget;
        // The plain reader may charge the budget before it declines, which is why a copy was kept.
        ContentHandler plain(limits, budget);
        // A false return means the plain reader declined, and the sheets gathered in `plain` are
        // dropped with it.
        if (parse_plain_xml_entry(archive, content, limits, plain)) {
            return std::move(plain.sheets);
        }
        // Undoes whatever the declined attempt charged, so the expat pass starts from the same
        // budget.
        budget = budget_before;
    }
    // A fresh handler, so nothing from the abandoned attempt remains.
    ContentHandler handler(limits, budget);
    if (Status st = parse_xml_entry(archive, content, limits, handler); !st) {
        return st.error();
    }
    return std::move(handler.sheets);
}

} // namespace spreadsheet_reader::detail
