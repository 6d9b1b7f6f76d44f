/*
 * Routes one visited key of an entry map to the matching corner field, so a single pass over the
 * map can fill all four corners.
 */
#include "doc/anchor_fields.hpp"

#include "doc/doc_values.hpp"

namespace zellix {

bool AnchorFields::take(std::string_view key, const automerge::ValueView& value)
{
    // Any key that is not one of the four corner names leaves every field untouched.
    std::optional<std::uint32_t>* corner = key == "c0"   ? &c0
                                           : key == "r0" ? &r0
                                           : key == "c1" ? &c1
                                           : key == "r1" ? &r1
                                                         : nullptr;
    if (corner == nullptr) {
        return false;
    }
    *corner = doc_u32_of(value);
    return true;
}

} // namespace zellix
