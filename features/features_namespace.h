#pragma once

#include "common/common_namespace.h"

// Each feature has its own namespace inside this one; a feature names another feature's types
// with that feature's namespace.
namespace features {
using namespace ::common;
} // namespace features
