#pragma once

#include <string_view>

namespace zellix {

// True when the text reads as a UUID of any version in one of its usual
// forms, hexadecimal digits in either case:
//   hyphenated  67e55044-10b1-426f-9247-bb680e5fe0c8
//   plain       67e5504410b1426f9247bb680e5fe0c8
//   braced      {67e55044-10b1-426f-9247-bb680e5fe0c8}
//   URN         urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8
bool is_uuid_text(std::string_view text) noexcept;

} // namespace zellix
