#include "actions/fresh_uuid.hpp"

#include <uuid/uuid.h>

namespace zellix {

std::string fresh_uuid()
{
    // libuuid draws the bits from the kernel's random generator (getrandom);
    // its own mixing state is per thread, so worker threads may call it at
    // the same time.
    uuid_t bytes;
    uuid_generate_random(bytes);
    char text[37];
    uuid_unparse_lower(bytes, text);
    return std::string(text, 36);
}

} // namespace zellix
