#pragma once

#include <cstdint>

#include "cell_text/number_format.hpp"
#include "formula/token.hpp"

namespace zellix {

// The format a formula's result is shown in, as inferred from the formats
// of the cells it reads.
struct InferredFormat {
    enum class Kind : std::uint8_t {
        None,     // shown in the general format
        Currency, // parameter: a Currency
        Percent,
        Date,     // parameter: a DateFormat
        Time,     // parameter: a TimeFormat
        Mixed,    // two different formats met; the result has no format
    };

    Kind kind = Kind::None;
    std::uint8_t parameter = 0;

    static constexpr InferredFormat none() noexcept { return {Kind::None, 0}; }
    static constexpr InferredFormat mixed() noexcept { return {Kind::Mixed, 0}; }
    static constexpr InferredFormat percent() noexcept { return {Kind::Percent, 0}; }
    static constexpr InferredFormat currency(Currency c) noexcept
    {
        return {Kind::Currency, static_cast<std::uint8_t>(c)};
    }
    static constexpr InferredFormat date(DateFormat style) noexcept
    {
        return {Kind::Date, static_cast<std::uint8_t>(style)};
    }
    static constexpr InferredFormat time(TimeFormat style) noexcept
    {
        return {Kind::Time, static_cast<std::uint8_t>(style)};
    }

    constexpr bool is_none() const noexcept { return kind == Kind::None; }
    constexpr bool is_mixed() const noexcept { return kind == Kind::Mixed; }

    // Parameters count only for currency, date and time.
    friend constexpr bool operator==(InferredFormat a, InferredFormat b) noexcept
    {
        if (a.kind != b.kind) {
            return false;
        }
        const bool parameterised = a.kind == Kind::Currency || a.kind == Kind::Date || a.kind == Kind::Time;
        return !parameterised || a.parameter == b.parameter;
    }
};

// A cell's explicit format as an inferred one: currency, percent, date and
// time carry over with their parameter (read as display reads it); every
// other kind is None.
InferredFormat to_inferred_format(NumberFormat format) noexcept;

// The number format an inferred format is shown in; None and Mixed give
// the none kind (255).
NumberFormat from_inferred_format(InferredFormat format) noexcept;

// The format of `left op right`.
InferredFormat combine_inferred_formats(BinaryOp op, InferredFormat left, InferredFormat right) noexcept;

// The merge of a list of formats, such as the arguments of SUM: the first
// element that is not None decides, and any later element that is neither
// None nor equal to it makes the result Mixed. Since None never changes the
// result and Mixed absorbs everything after it, the order of the elements
// does not matter, and a merge that is Mixed can stop.
class FormatMerge {
public:
    constexpr void add(InferredFormat element) noexcept
    {
        if (!set_ || result_.is_none()) {
            result_ = element;
            set_ = true;
        } else if (!element.is_none() && !(element == result_)) {
            result_ = InferredFormat::mixed();
        }
    }
    constexpr bool is_mixed() const noexcept { return set_ && result_.is_mixed(); }
    // None when nothing was added.
    constexpr InferredFormat result() const noexcept { return set_ ? result_ : InferredFormat::none(); }

private:
    bool set_ = false;
    InferredFormat result_;
};

} // namespace zellix
