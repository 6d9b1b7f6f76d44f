#pragma once
// The workbook's own settings, "wb" / "settings": currency, date format and
// time format, each possibly unset (then the user's locale applies).

#include "automerge/document.hpp"
#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"

#include <cstdint>
#include <optional>

namespace zellix {

inline constexpr std::uint8_t time_format_unset = 2; // not 255: the time format has its own marker
inline constexpr std::uint8_t date_format_unset = 255;
inline constexpr std::uint8_t currency_unset = 255;

// Three bytes: the TimeFormat (0 H24, 1 H12, 2 unset), the DateFormat (0 ISO
// to 3 Long, 255 unset) and the Currency (0 USD to 8 INR, 255 unset). A byte
// that names no value counts as unset.
struct DocSettings {
    std::uint8_t time_format = time_format_unset;
    std::uint8_t date_format = date_format_unset;
    std::uint8_t currency = currency_unset;

    friend bool operator==(const DocSettings&, const DocSettings&) = default;
};

DocSettings make_doc_settings(std::optional<Currency> currency, std::optional<DateFormat> date_format,
                              std::optional<TimeFormat> time_format) noexcept;
std::optional<Currency> settings_currency(const DocSettings& settings) noexcept;
std::optional<DateFormat> settings_date_format(const DocSettings& settings) noexcept;
std::optional<TimeFormat> settings_time_format(const DocSettings& settings) noexcept;

// "currency" by its code (ASCII case-insensitive), "date_format" and
// "time_format" by their exact names; anything else is unset. Creates.
DocSettings doc_read_settings(automerge::Transaction& tx);

// Each key alone: an unset value deletes it, a set one puts its text ("USD",
// "ISO", "H24", ...). Creates. Stops at a write the store refuses and
// returns its error.
automerge::Status doc_write_settings(automerge::Transaction& tx, const DocSettings& settings);

} // namespace zellix
