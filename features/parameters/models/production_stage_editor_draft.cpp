/*
 * Tracks the label of a production stage while it is added or renamed, and decides when it may be
 * confirmed.
 */
#include "features/features_namespace.h"
#include "features/parameters/models/production_stage_editor_draft.h"

#include "features/parameters/utils/parameters_form_validators.h"

namespace features::parameters {

// label_ copies the member, not the moved-from argument, which relies on initialLabel_ being
// declared first.
ProductionStageEditorDraft::ProductionStageEditorDraft(QString initialLabel)
    : initialLabel_(std::move(initialLabel))
    , label_(initialLabel_)
{
}

bool ProductionStageEditorDraft::isFormValid() const
{
    return !ParametersFormValidators::requiredField(label_).has_value();
}

bool ProductionStageEditorDraft::canConfirm() const
{
    return isFormValid() && (!isEditMode() || label_.trimmed() != initialLabel_.trimmed());
}

} // namespace features::parameters
