#pragma once

#include "result/result.hpp"

#include <string>

namespace spreadsheet_reader {

// Why a workbook or one of its sheets could not be read: one sentence for
// the user, lower-case, without a final full stop.
struct ReadError {
    std::string message;
};

template <typename T>
using Result = platform_result::Result<T, ReadError>;
using Status = platform_result::Status<ReadError>;

} // namespace spreadsheet_reader
