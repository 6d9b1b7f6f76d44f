#include "interchange/xlsx_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include <xlsxwriter.h>

#include "base/a1.hpp"
#include "base/unicode_text.hpp"
#include "formula/date_serial.hpp"
#include "formula/number_text.hpp"
#include "interchange/standard_error_capture.hpp"
#include "interchange/xlsx_number_format.hpp"
#include "interchange/xml_text.hpp"

namespace zellix {

namespace {

std::string writer_text(lxw_error error) { return lxw_strerror(error); }

// The library's last message line (its summary, which names the system
// error), without the tags and the source location it adds.
std::string library_message(std::string_view captured)
{
    std::string_view line;
    while (!captured.empty()) {
        const std::size_t end = captured.find('\n');
        const std::string_view next = text::trim_white_space(captured.substr(0, end));
        if (!next.empty()) {
            line = next;
        }
        captured.remove_prefix(end == std::string_view::npos ? captured.size() : end + 1);
    }
    for (const std::string_view tag : {"[ERROR]", "[WARNING]:"}) {
        if (line.starts_with(tag)) {
            line.remove_prefix(tag.size());
        }
    }
    if (line.starts_with("[")) { // "[file:line]: "
        const std::size_t close = line.find("]: ");
        line.remove_prefix(close == std::string_view::npos ? 0 : close + 3);
    }
    line = text::trim_white_space(line);
    if (const std::size_t colon = line.find("(): "); colon != std::string_view::npos) { // "function(): "
        line.remove_prefix(colon + 4);
    }
    return std::string(line);
}

// The library writes control characters of a cell's text in the format's
// own escape ("_x0001_"), but copies invalid UTF-8 as it is.
std::string valid_text(std::string_view text) { return text::to_valid_utf8(text); }

bool fits_xlsx_text(std::string_view text)
{
    // Characters are never more than bytes: most texts need no count.
    return text.size() <= xlsx_max_text_characters || text::scalar_count(text) <= xlsx_max_text_characters;
}

} // namespace

XlsxWriter::~XlsxWriter()
{
    if (workbook_ != nullptr) {
        lxw_workbook_free(workbook_);
    }
}

std::optional<std::string> XlsxWriter::open(const std::filesystem::path& path)
{
    // The library opens the file only when saving; creating it now makes a
    // path that cannot be written fail before any work is done.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "cannot create the file: " + std::error_code(errno, std::system_category()).message();
    }
    ::close(fd);
    path_ = path;
    lxw_workbook_options options{};
    // Rows go out as they are finished (cells are written in row order), so
    // the workbook never holds more than a row of cells; texts are then
    // written inline rather than shared.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nullptr;
    options.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(path_.c_str(), &options);
    if (workbook_ == nullptr) {
        return writer_text(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    return std::nullopt;
}

std::optional<std::string> XlsxWriter::add_worksheet(const std::string& name, std::string label)
{
    label_ = std::move(label);
    if (const lxw_error error = workbook_validate_sheet_name(workbook_, name.c_str()); error != LXW_NO_ERROR) {
        return "sheet '" + label_ + "': " + writer_text(error);
    }
    worksheet_ = workbook_add_worksheet(workbook_, name.c_str());
    if (worksheet_ == nullptr) {
        return "sheet '" + label_ + "': " + writer_text(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    error_results_.emplace_back();
    return std::nullopt;
}

lxw_format* XlsxWriter::number_format(NumberFormat format)
{
    const std::optional<std::string_view> code = xlsx_number_format(format);
    if (!code) {
        return nullptr;
    }
    auto [it, added] = formats_.try_emplace(*code, nullptr);
    if (added) {
        it->second = workbook_add_format(workbook_);
        if (it->second != nullptr) {
            format_set_num_format(it->second, std::string(*code).c_str());
        }
    }
    return it->second;
}

std::optional<std::string> XlsxWriter::cell_failure(std::uint32_t row, std::uint32_t col, std::string_view what) const
{
    return "cell " + format_a1(col, row) + " of sheet '" + label_ + "' " + std::string(what);
}

std::optional<std::string> XlsxWriter::write_cell(std::uint32_t row, std::uint32_t col, std::string_view text,
                                                  std::string_view formula, NumberFormat format, bool error)
{
    if (row >= LXW_ROW_MAX || col >= LXW_COL_MAX) {
        return cell_failure(row, col, "lies outside the XLSX grid");
    }
    if (!fits_xlsx_text(text)) {
        return cell_failure(row, col, "holds more than 32767 characters, the most an XLSX cell can hold");
    }
    const auto c = static_cast<lxw_col_t>(col);
    std::optional<double> number = number_from_text(text);
    // A number the file cannot carry (an infinity or NaN) is written as its text.
    const bool finite = number && std::isfinite(*number);
    if (finite && format.is_date_or_time()) {
        number = round_serial_to_millisecond(*number);
    }
    lxw_error status = LXW_NO_ERROR;
    if (!formula.empty()) {
        // The library writes formulas and their cached texts as they are:
        // characters XML cannot hold must not reach them.
        const std::string formula_text = xml_safe_text(formula);
        if (finite) {
            status = worksheet_write_formula_num(worksheet_, row, c, formula_text.c_str(), number_format(format),
                                                *number);
        } else {
            // An error the format has is marked as one once the package is
            // written (the library writes every cached text as a text). An
            // empty cached text leaves the result for the reader to compute.
            if (error && is_xlsx_error_value(text) && !error_results_.empty()) {
                error_results_.back().insert(format_a1(col, row));
            }
            status = worksheet_write_formula_str(worksheet_, row, c, formula_text.c_str(), number_format(format),
                                                xml_safe_text(text).c_str());
        }
    } else if (!finite) {
        if (format.kind == NumberFormatKind::Boolean && !number) {
            status = worksheet_write_boolean(worksheet_, row, c, text::ascii_iequals(text, "true") ? 1 : 0, nullptr);
        } else {
            status = worksheet_write_string(worksheet_, row, c, valid_text(text).c_str(), nullptr);
        }
    } else if (lxw_format* code = number_format(format)) {
        status = worksheet_write_number(worksheet_, row, c, *number, code);
    } else if (format.kind == NumberFormatKind::Text) {
        status = worksheet_write_string(worksheet_, row, c, valid_text(text).c_str(), nullptr);
    } else {
        status = worksheet_write_number(worksheet_, row, c, *number, nullptr);
    }
    if (status != LXW_NO_ERROR) {
        return cell_failure(row, col, writer_text(status));
    }
    return std::nullopt;
}

std::optional<std::string> XlsxWriter::save()
{
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    worksheet_ = nullptr;
    StandardErrorCapture capture;
    const lxw_error error = workbook_close(workbook);
    std::string message = library_message(capture.take());
    if (error == LXW_NO_ERROR) {
        const bool marks = std::any_of(error_results_.begin(), error_results_.end(),
                                       [](const auto& cells) { return !cells.empty(); });
        return marks ? mark_error_results(path_, error_results_) : std::nullopt;
    }
    return message.empty() ? writer_text(error) : message;
}

} // namespace zellix
