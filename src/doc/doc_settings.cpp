/*
 * Converts the workbook settings between the three-byte DocSettings and their text form in the
 * settings map. make_doc_settings packs optional enums into bytes and leaves the unset marker for
 * none. The settings_ accessors unpack them, treating a byte that names no value as unset.
 * doc_read_settings parses each stored text and packs the result, and doc_write_settings unpacks
 * the bytes, puts each set value's text and removes each unset key.
 */
#include "doc/doc_settings.hpp"

#include "doc/doc_values.hpp"
#include "doc/workbook_schema.hpp"

#include <string>

namespace zellix {

DocSettings make_doc_settings(std::optional<Currency> currency, std::optional<DateFormat> date_format,
                              std::optional<TimeFormat> time_format) noexcept
{
    DocSettings settings;
    // A missing value leaves the field at its default unset marker.
    if (currency) {
        settings.currency = static_cast<std::uint8_t>(*currency);
    }
    if (date_format) {
        settings.date_format = static_cast<std::uint8_t>(*date_format);
    }
    if (time_format) {
        settings.time_format = static_cast<std::uint8_t>(*time_format);
    }
    return settings;
}

std::optional<Currency> settings_currency(const DocSettings& settings) noexcept
{
    // currency_from_index decides whether the byte names a currency.
    return currency_from_index(settings.currency);
}

std::optional<DateFormat> settings_date_format(const DocSettings& settings) noexcept
{
    // Any byte at or past the count reads unset, which covers the 255 marker as well as any other
    // stray byte.
    if (settings.date_format >= date_format_count) {
        return std::nullopt;
    }
    return static_cast<DateFormat>(settings.date_format);
}

std::optional<TimeFormat> settings_time_format(const DocSettings& settings) noexcept
{
    // The same range rule applies here, so the marker 2 reads unset because it is not below
    // time_format_count.
    if (settings.time_format >= time_format_count) {
        return std::nullopt;
    }
    return static_cast<TimeFormat>(settings.time_format);
}

namespace {

inline constexpr std::string_view currency_key = "currency";
inline constexpr std::string_view date_format_key = "date_format";
inline constexpr std::string_view time_format_key = "time_format";

// Tries values 0 to Count-1 in order and returns the first whose name equals the text exactly. A
// name differing only in case gives none.
template <typename Enum, std::size_t Count, typename NameOf>
std::optional<Enum> enum_from_exact_name(std::string_view text, NameOf name_of)
{
    for (std::size_t i = 0; i < Count; ++i) {
        const auto value = static_cast<Enum>(i);
        if (name_of(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

automerge::Status write_setting(automerge::Transaction& tx, const automerge::ObjId& settings, std::string_view key,
                                std::optional<std::string_view> text)
{
    // A set value overwrites the key with its text, and an unset one removes the key.
    if (text) {
        return tx.put(settings, key, std::string(*text));
    }
    return tx.remove(settings, key);
}

} // namespace

DocSettings doc_read_settings(automerge::Transaction& tx)
{
    // doc_settings_map may create the settings container, which is why even a read takes a
    // transaction.
    const automerge::ObjId map = doc_settings_map(tx);
    const automerge::Document& doc = tx.document();
    std::optional<Currency> currency;
    std::optional<DateFormat> date_format;
    std::optional<TimeFormat> time_format;
    if (const auto text = doc_get_text(doc, map, currency_key)) {
        // A code currency_from_code does not know leaves the currency none, which is packed as
        // unset.
        currency = currency_from_code(*text);
    }
    if (const auto text = doc_get_text(doc, map, date_format_key)) {
        date_format = enum_from_exact_name<DateFormat, date_format_count>(*text, date_format_name);
    }
    if (const auto text = doc_get_text(doc, map, time_format_key)) {
        time_format = enum_from_exact_name<TimeFormat, time_format_count>(*text, time_format_name);
    }
    return make_doc_settings(currency, date_format, time_format);
}

automerge::Status doc_write_settings(automerge::Transaction& tx, const DocSettings& settings)
{
    const automerge::ObjId map = doc_settings_map(tx);
    const auto currency = settings_currency(settings);
    const auto date_format = settings_date_format(settings);
    const auto time_format = settings_time_format(settings);
    // Keys are written in the order currency, date, time. The first refused write returns, and the
    // keys after it keep their old values.
    if (auto written = write_setting(
            tx, map, currency_key, currency ? std::optional<std::string_view>(currency_code(*currency)) : std::nullopt);
        !written) {
        return written;
    }
    if (auto written
        = write_setting(tx, map, date_format_key,
                        date_format ? std::optional<std::string_view>(date_format_name(*date_format)) : std::nullopt);
        !written) {
        return written;
    }
    return write_setting(tx, map, time_format_key,
                         time_format ? std::optional<std::string_view>(time_format_name(*time_format)) : std::nullopt);
}

} // namespace zellix
