#pragma once

// The settable clock lives in the formula library beside the date serials
// (TODAY and NOW read it); this header keeps the model's name.
#include "formula/clock.hpp"
