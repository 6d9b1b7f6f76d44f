#include "actions/locale_json.hpp"
#include "app/zellix_app.hpp"
#include "settings_store/settings_store.hpp"

namespace zellix {

Locale load_locale_setting()
{
    const std::optional<std::filesystem::path> path = settings_store::settings_path();
    if (!path) {
        return Locale{};
    }
    // A missing, unreadable or malformed file reads as an empty object.
    const nlohmann::json settings = settings_store::read_settings(*path);
    const std::optional<nlohmann::json> locale = settings_store::setting(settings, "locale");
    if (!locale) {
        return Locale{};
    }
    return locale_or_default(*locale);
}

} // namespace zellix
