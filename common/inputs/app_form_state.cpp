#include "common/common_namespace.h"
#include "common/inputs/app_form_state.h"

#include "common/inputs/app_labeled_text_field.h"

namespace common {

AppFormState::AppFormState(QWidget *form)
    : form_(form)
{
}

bool AppFormState::validate()
{
    if (!form_)
        return true;
    bool valid = true;
    // Every field validates even after the first failure, so all messages show at once.
    for (AppLabeledTextField *field : form_->findChildren<AppLabeledTextField *>()) {
        if (field->isFormField() && !field->validate())
            valid = false;
    }
    return valid;
}

} // namespace common
