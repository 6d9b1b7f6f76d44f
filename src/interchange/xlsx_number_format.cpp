/*
 * Maps a cell's number format to the XLSX format code it is written with. Every code is a string
 * literal, so the returned views stay valid for the whole run.
 */
#include "interchange/xlsx_number_format.hpp"

namespace zellix {

namespace {

std::string_view currency_code_pattern(Currency currency)
{
    switch (currency) {
    case Currency::USD:
    case Currency::CAD:
    case Currency::AUD:
        return "$#,##0.00";
    case Currency::EUR:
        return "#,##0.00 €";
    case Currency::GBP:
        return "£#,##0.00";
    case Currency::JPY:
        return "¥#,##0";
    case Currency::CHF:
        return "#,##0.00 \"CHF\"";
    case Currency::CNY:
        return "¥#,##0.00";
    case Currency::INR:
        return "₹#,##0.00";
    }
    // The switch returns for every named currency, so this is reached only for a value outside the
    // enumerators; such a value gets the dollar pattern.
    return "$#,##0.00";
}

} // namespace

std::optional<std::string_view> xlsx_number_format(NumberFormat format)
{
    switch (format.kind) {
    case NumberFormatKind::Number:
        return "#,##0.00";
    case NumberFormatKind::Currency:
        return currency_code_pattern(format.currency_parameter());
    case NumberFormatKind::Percent:
        return "0.00%";
    case NumberFormatKind::Date:
        return "yyyy-mm-dd";
    case NumberFormatKind::Time:
        return "hh:mm";
    // These kinds return no code, and the cell is written without a number format.
    case NumberFormatKind::General:
    case NumberFormatKind::Boolean:
    case NumberFormatKind::Text:
    case NumberFormatKind::None:
        break;
    }
    return std::nullopt;
}

} // namespace zellix
