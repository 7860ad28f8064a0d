#pragma once
#include "common/common_namespace.h"


namespace common {

class AppFormState;

// Validation with feedback: a form that fails shakes (or plays the error burst when nothing
// around it can shake). The feedback runs on its own; the result is known at once.
class AppFormStateValidation {
public:
    static bool validateWithFeedback(AppFormState &form);
};

} // namespace common
