#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::calculator {

// A step of the drawing or the share image could not produce its result (an encoder gave no
// bytes, a picture could not be decoded). The message names the step for the log; the user sees
// the calling screen's own text.
class CalculatorStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace features::calculator
