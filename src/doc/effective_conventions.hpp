#pragma once
// The conventions in force: the workbook's own settings laid over the
// user's locale, one by one.

#include "actions/locale.hpp"
#include "cell_text/currency.hpp"
#include "cell_text/number_format.hpp"
#include "doc/doc_settings.hpp"

namespace zellix {

struct EffectiveConventions {
    TimeFormat time_format = TimeFormat::H24;
    DateFormat date_format = DateFormat::ISO;
    Currency currency = Currency::USD;

    friend bool operator==(const EffectiveConventions&, const EffectiveConventions&) = default;
};

// Each of time format, date format and currency is the workbook's own value
// unless that is unset, else the user's.
EffectiveConventions merge_locale(const Locale& locale, const DocSettings& settings) noexcept;

// The currency in force: the default currency of typed input, paste, import,
// the Format menu and the search snapshots.
Currency effective_currency(const Locale& locale, const DocSettings& settings) noexcept;

} // namespace zellix
