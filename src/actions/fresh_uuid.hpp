#pragma once

#include <string>

namespace zellix {

// A fresh random identity: a version-4 UUID in its 36-character lower-case
// hyphenated text, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx". Safe to call
// from any thread.
std::string fresh_uuid();

} // namespace zellix
