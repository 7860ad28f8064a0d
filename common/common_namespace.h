#pragma once

#include "ui/ui_namespace.h"

namespace common {
using namespace ::ui;
} // namespace common
