#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "formula/variant_index.hpp"

namespace zellix {

// The eight formula errors, with their fixed codes.
enum class ErrorKind : std::uint8_t {
    DivZero = 0,
    NameError = 1,
    RefError = 2,
    ValueError = 3,
    NotAvailable = 4,
    NumError = 5,
    Cycle = 6,
    FormulaError = 7,
};

// The value of a cell or of a formula.
struct CellValue {
    struct Empty {
        friend bool operator==(Empty, Empty) = default;
    };
    // Alternatives in their fixed order: empty, number, text, boolean, error.
    using Variant = std::variant<Empty, double, std::string, bool, ErrorKind>;
    Variant v;

    // The index of an alternative, for a switch on v.index() by name:
    // `case CellValue::index_of<double>:`.
    template <typename T>
    static constexpr std::size_t index_of = alternative_index<T, Variant>;

    CellValue() = default;
    static CellValue number(double x) { return CellValue{std::in_place_type<double>, x}; }
    static CellValue text(std::string s) { return CellValue{std::in_place_type<std::string>, std::move(s)}; }
    static CellValue boolean(bool b) { return CellValue{std::in_place_type<bool>, b}; }
    static CellValue error(ErrorKind k) { return CellValue{std::in_place_type<ErrorKind>, k}; }

    bool is_empty() const { return std::holds_alternative<Empty>(v); }
    bool is_number() const { return std::holds_alternative<double>(v); }
    bool is_text() const { return std::holds_alternative<std::string>(v); }
    bool is_bool() const { return std::holds_alternative<bool>(v); }
    bool is_error() const { return std::holds_alternative<ErrorKind>(v); }

    double as_number() const { return std::get<double>(v); }
    const std::string& as_text() const { return std::get<std::string>(v); }
    bool as_bool() const { return std::get<bool>(v); }
    ErrorKind as_error() const { return std::get<ErrorKind>(v); }

    // Structural equality (a NaN number is not equal to itself).
    friend bool operator==(const CellValue&, const CellValue&) = default;

private:
    // Builds the alternative in place: no temporary variant to move from.
    template <typename T, typename... Args>
    explicit CellValue(std::in_place_type_t<T> type, Args&&... args) : v(type, std::forward<Args>(args)...)
    {
    }
};

} // namespace zellix
