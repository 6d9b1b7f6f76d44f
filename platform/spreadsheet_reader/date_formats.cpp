/*
 * Classifies number formats as date, time-only or neither: built-in ids by fixed ranges, custom
 * codes by scanning the letters of their first section. The custom scan keeps flags for what it
 * has seen and decides each run of 'm' from its neighbours, so "h:mm" and "mm:ss" read as times
 * while "mm/yy" reads as a date.
 */
#include "spreadsheet_reader/date_formats.hpp"

#include <cctype>

namespace spreadsheet_reader::detail {

namespace {

// ASCII-only case folding, independent of the C locale.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ci(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(s[i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

DateDisplay builtin_date_display(std::uint32_t id) noexcept
{
    // Ids outside both lists are NotDate.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) {
        return DateDisplay::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47)) {
        return DateDisplay::TimeOnly;
    }
    return DateDisplay::NotDate;
}

DateDisplay custom_date_display(std::string_view code) noexcept
{
    bool date = false;
    bool time = false;
    // 'm' is a month unless it follows an hour or precedes seconds; decide
    // each run of m's once the neighbouring letters are known.
    bool month_pending = false;
    // Set by an hour letter or an elapsed [h]; an 'm' run right after it means minutes. A date
    // letter or 's' clears it.
    bool after_hour = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = lower(code[i]);
        switch (c) {
        case ';':
            // Moving i to the end exits the loop once the loop's increment runs.
            i = code.size(); // only the first section
            continue;
        case '"': {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote swallows the rest of the code.
            i = close == std::string_view::npos ? code.size() : close;
            continue;
        }
        case '\\':
        case '_':
        case '*':
            // Together with the loop's increment, this skips both the marker and the character
            // after it.
            ++i; // the next character is literal or a fill
            continue;
        case '[': {
            const std::size_t close = code.find(']', i + 1);
            // A bracket counts only when every character inside it is the same, so "[hh]" is
            // elapsed time while "[Red]" is skipped like any other bracket.
            const std::string_view inside =
                code.substr(i + 1, (close == std::string_view::npos ? code.size() : close) - i - 1);
            // Elapsed time: [h], [hh], [m], [mm], [s], [ss].
            if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string_view::npos) {
                const char unit = lower(inside[0]);
                if (unit == 'h' || unit == 'm' || unit == 's') {
                    time = true;
                    after_hour = unit == 'h';
                }
            }
            i = close == std::string_view::npos ? code.size() : close;
            continue;
        }
        default:
            break;
        }
        // Checked before the letter rules so that the 'm' of "am/pm" is not read as a month or
        // minute; i moves to the last character and the loop's increment steps past it.
        if (starts_with_ci(code.substr(i), "am/pm")) {
            time = true;
            i += 4;
            continue;
        }
        if (starts_with_ci(code.substr(i), "a/p")) {
            time = true;
            i += 2;
            continue;
        }
        if (c == 'y' || c == 'd') {
            date = true;
            after_hour = false;
        } else if (c == 'h') {
            time = true;
            after_hour = true;
            // An 'm' run before an hour, as in "mm h", was a month.
            if (month_pending) {
                date = true;
                month_pending = false;
            }
        } else if (c == 's') {
            time = true;
            month_pending = false; // m before s is minutes
            after_hour = false;
        } else if (c == 'm') {
            // A whole run such as "mmm" is decided once.
            while (i + 1 < code.size() && lower(code[i + 1]) == 'm') {
                ++i;
            }
            // "h:mm" lands here, as minutes.
            if (after_hour) {
                time = true;
                after_hour = false;
            } else {
                // Two month-like runs with no hour or seconds between them, as in "mm m", make a
                // date at once.
                if (month_pending) {
                    date = true;
                }
                month_pending = true;
            }
        }
    }
    // An 'm' run never followed by 's' or 'h' is a month: "mm/yy" and "mmm" both give Date.
    if (month_pending) {
        date = true;
    }
    // A date outranks time letters, so "d/m/yy h:mm" is Date.
    if (date) {
        return DateDisplay::Date;
    }
    return time ? DateDisplay::TimeOnly : DateDisplay::NotDate;
}

} // namespace spreadsheet_reader::detail
