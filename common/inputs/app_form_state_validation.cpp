/*
 * Validates a form and, only when that fails, starts the feedback on the form's widget before
 * returning the result.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_form_state_validation.h"

#include "common/inputs/app_form_state.h"
#include "common/widgets/app_validation_feedback.h"

namespace common {

bool AppFormStateValidation::validateWithFeedback(AppFormState &form)
{
    const bool valid = form.validate();
    if (!valid)
        triggerValidationFeedback(form.form());
    return valid;
}

} // namespace common
