#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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

    CellValue() = default;
    static CellValue number(double x) { return CellValue{std::in_place_index<1>, x}; }
    static CellValue text(std::string s) { return CellValue{std::in_place_index<2>, std::move(s)}; }
    static CellValue boolean(bool b) { return CellValue{std::in_place_index<3>, b}; }
    static CellValue error(ErrorKind k) { return CellValue{std::in_place_index<4>, k}; }

    bool is_empty() const { return v.index() == 0; }
    bool is_number() const { return v.index() == 1; }
    bool is_text() const { return v.index() == 2; }
    bool is_bool() const { return v.index() == 3; }
    bool is_error() const { return v.index() == 4; }

    double as_number() const { return std::get<1>(v); }
    const std::string& as_text() const { return std::get<2>(v); }
    bool as_bool() const { return std::get<3>(v); }
    ErrorKind as_error() const { return std::get<4>(v); }

    // Structural equality (a NaN number is not equal to itself).
    friend bool operator==(const CellValue&, const CellValue&) = default;

private:
    // Builds the alternative in place: no temporary variant to move from.
    template <std::size_t I, typename... Args>
    explicit CellValue(std::in_place_index_t<I> index, Args&&... args) : v(index, std::forward<Args>(args)...)
    {
    }
};

} // namespace zellix
