/*
 * Builds the plain values the bus answers are made of: UTF-8 checked strings, character counts,
 * counts clamped to 32 bits and object references, each reference pairing the bridge's unique name
 * with the object's path.
 */
#include "varo_a11y_bus/bus_values.hpp"

#include <algorithm>
#include <limits>

namespace varo_ui::a11y::bus {

std::string valid_text(std::string_view text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return std::string(text);
    }
    // g_utf8_make_valid returns a newly allocated string, copied here before it is freed with
    // g_free.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string copy(valid);
    g_free(valid);
    return copy;
}

// A length of -1 makes g_utf8_strlen stop at the first NUL.
std::size_t character_count(const std::string& text) { return static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1)); }

std::int32_t bus_count(std::size_t count)
{
    // Counts past the int32 range are held at its largest, e.g. 3000000000 gives 2147483647.
    return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

GVariant* reference(const BusContext& context, std::string_view object)
{
    return g_variant_new("(so)", context.unique_name.c_str(), object_path(object).c_str());
}

// A null reference has an empty bus name and the null path.
GVariant* null_reference() { return g_variant_new("(so)", "", std::string(null_path).c_str()); }

GVariant* references(const AccessSnapshot& snapshot, const BusContext& context, const std::vector<std::size_t>& indices)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(so)"));
    for (const std::size_t index : indices) {
        g_variant_builder_add_value(&builder, reference(context, snapshot.nodes[index].object));
    }
    return g_variant_builder_end(&builder);
}

} // namespace varo_ui::a11y::bus
