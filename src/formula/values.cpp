#include "formula/values.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/unicode_text.hpp"
#include "formula/number_text.hpp"

namespace zellix {

namespace {

// The text of a value, viewing a text value in place and writing any other
// into `storage`.
std::string_view text_of(const CellValue& value, std::string& storage)
{
    if (value.is_text()) {
        return value.as_text();
    }
    storage = value_to_text(value);
    return storage;
}

// Whether a whole trimmed text, fully upper-cased, equals `word` (an
// upper-case ASCII word). Upper-casing never shortens a scalar value to
// nothing, so a text with more bytes than four per letter cannot match.
bool upper_equals(std::string_view text, std::string_view word)
{
    if (text.size() > word.size() * 4) {
        return false;
    }
    return text::to_upper(text) == word;
}

// A stored text read as a number. Only a text with digits is one: the
// words inf, infinity and nan, which number_from_text knows, stay text (they
// are the only texts without digits it reads, and all read as non-finite).
std::optional<double> stored_number(std::string_view text) noexcept
{
    const std::optional<double> x = number_from_text(text);
    if (!x || std::isfinite(*x)) {
        return x;
    }
    const bool has_digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return has_digit ? x : std::nullopt;
}

} // namespace

std::string_view error_text(ErrorKind kind) noexcept
{
    switch (kind) {
    case ErrorKind::DivZero:
        return "#DIV/0!";
    case ErrorKind::NameError:
        return "#NAME?";
    case ErrorKind::RefError:
        return "#REF!";
    case ErrorKind::ValueError:
        return "#VALUE!";
    case ErrorKind::NotAvailable:
        return "#N/A";
    case ErrorKind::NumError:
        return "#NUM!";
    case ErrorKind::Cycle:
        return "#CYCLE!";
    case ErrorKind::FormulaError:
        return "#ERROR!";
    }
    return "#ERROR!";
}

std::string value_to_text(const CellValue& value)
{
    switch (value.kind()) {
    case CellValue::Kind::Number:
        return format_number_general(value.as_number());
    case CellValue::Kind::Text:
        return std::string(value.as_text());
    case CellValue::Kind::Boolean:
        return value.as_bool() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error:
        return std::string(error_text(value.as_error()));
    default:
        return {};
    }
}

std::optional<double> value_to_number(const CellValue& value) noexcept
{
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return 0.0;
    case CellValue::Kind::Number:
        return value.as_number();
    case CellValue::Kind::Text:
        return number_from_text(text::trim_white_space(value.as_text()));
    case CellValue::Kind::Boolean:
        return value.as_bool() ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

bool value_is_true(const CellValue& value) noexcept
{
    switch (value.kind()) {
    case CellValue::Kind::Number:
        return value.as_number() != 0.0;
    case CellValue::Kind::Text: {
        const std::string_view s = value.as_text();
        return !s.empty() && !text::ascii_iequals(s, "FALSE");
    }
    case CellValue::Kind::Boolean:
        return value.as_bool();
    default:
        return false;
    }
}

CellValue literal_value(std::string_view raw)
{
    const std::string_view t = text::trim_white_space(raw);
    if (t.empty()) {
        return CellValue{};
    }
    if (const auto x = stored_number(t)) {
        return CellValue::number(*x);
    }
    if (t.back() == '%') {
        if (const auto x = stored_number(text::trim_white_space(t.substr(0, t.size() - 1)))) {
            return CellValue::number(*x / 100.0);
        }
    }
    if (upper_equals(t, "TRUE")) {
        return CellValue::boolean(true);
    }
    if (upper_equals(t, "FALSE")) {
        return CellValue::boolean(false);
    }
    return CellValue::text(raw);
}

CellValue compare_values(BinaryOp op, const CellValue& left, const CellValue& right)
{
    int order = 0; // <0, 0 or >0 as left is less than, equal to or greater than right
    const auto a = value_to_number(left);
    const auto b = a ? value_to_number(right) : std::nullopt;
    if (a && b) {
        if (std::isnan(*a) || std::isnan(*b)) {
            return CellValue::error(ErrorKind::ValueError);
        }
        order = *a < *b ? -1 : (*a > *b ? 1 : 0);
    } else {
        std::string left_storage;
        std::string right_storage;
        // string_view compares as unsigned bytes, a prefix before the longer text.
        order = text_of(left, left_storage).compare(text_of(right, right_storage));
    }
    switch (op) {
    case BinaryOp::Eq:
        return CellValue::boolean(order == 0);
    case BinaryOp::Ne:
        return CellValue::boolean(order != 0);
    case BinaryOp::Lt:
        return CellValue::boolean(order < 0);
    case BinaryOp::Gt:
        return CellValue::boolean(order > 0);
    case BinaryOp::Le:
        return CellValue::boolean(order <= 0);
    case BinaryOp::Ge:
        return CellValue::boolean(order >= 0);
    default:
        return CellValue::error(ErrorKind::ValueError);
    }
}

bool values_equal(const CellValue& a, const CellValue& b)
{
    const auto x = value_to_number(a);
    const auto y = x ? value_to_number(b) : std::nullopt;
    if (x && y) {
        return *x == *y;
    }
    std::string a_storage;
    std::string b_storage;
    return text::ascii_iequals(text_of(a, a_storage), text_of(b, b_storage));
}

bool value_less_or_equal(const CellValue& a, const CellValue& b)
{
    const auto x = value_to_number(a);
    const auto y = x ? value_to_number(b) : std::nullopt;
    if (x && y) {
        return *x <= *y;
    }
    std::string a_storage;
    std::string b_storage;
    const std::string lower_a = text::to_lower(text_of(a, a_storage));
    const std::string lower_b = text::to_lower(text_of(b, b_storage));
    return lower_a.compare(lower_b) <= 0;
}

} // namespace zellix
