#pragma once

// The code of each layer lives in a namespace of its own and sees the layers below it, never the
// ones above: the names follow the same rule as the includes.
namespace core {}

namespace ui {
using namespace ::core;
} // namespace ui
