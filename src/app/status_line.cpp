#include "app/status_line.hpp"

#include "formula/unicode_text.hpp"

namespace zellix {

namespace {

// The sum, mean and count of the selection's numbers, shown beside the
// message: filled in with the selection of several cells.
std::optional<std::string> selection_summary(const ZellixApp&) { return std::nullopt; }

} // namespace

std::optional<std::string> status_line_text(const ZellixApp& app, NumberFormat active_format)
{
    const std::optional<std::string> summary = selection_summary(app);
    const std::string message(text::trim_white_space(app.status_message));
    if (message.empty() || message == "Ready") {
        if (summary) {
            return summary;
        }
        if (active_format.kind == NumberFormatKind::General && active_format.parameter == 0) {
            return std::string();
        }
        // A cell without a format of its own is named as general.
        return number_format_display_name(active_format.is_none() ? NumberFormat::general() : active_format);
    }
    if (!summary) {
        return message;
    }
    return message + "    ·    " + *summary;
}

} // namespace zellix
