/*
 * Lays the workbook's settings over the user's locale, field by field. Any setting left unset
 * falls back to the locale's value. effective_currency keeps only the currency of that merge.
 */
#include "doc/effective_conventions.hpp"

namespace zellix {

EffectiveConventions merge_locale(const Locale& locale, const DocSettings& settings) noexcept
{
    return EffectiveConventions{
        settings_time_format(settings).value_or(locale.time_format),
        settings_date_format(settings).value_or(locale.date_format),
        settings_currency(settings).value_or(locale.currency),
    };
}

Currency effective_currency(const Locale& locale, const DocSettings& settings) noexcept
{
    return merge_locale(locale, settings).currency;
}

} // namespace zellix
