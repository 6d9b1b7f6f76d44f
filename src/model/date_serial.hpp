#pragma once

// Date serials are calculation data shared with the function library, so
// they live in the formula library; this header keeps the model's name.
#include "formula/date_serial.hpp"
