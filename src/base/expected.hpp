#pragma once

#include "result/result.hpp"

namespace zellix {

// A result or the error that stands in its place. Failures are values; an
// error is returned marked, as unexpected(error).
template <typename T, typename E>
using Expected = platform_result::Result<T, E>;

using platform_result::unexpected;
using platform_result::Unexpected;

} // namespace zellix
