#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::parameters {

// What the production stage sheet holds while it is open: the label as typed.
class ProductionStageEditorDraft {
public:
    static constexpr int kMaxLength = 50;

    // `initialLabel`: the stage being renamed, or empty when adding.
    explicit ProductionStageEditorDraft(QString initialLabel);

    const QString &label() const { return label_; }
    void setLabel(const QString &label) { label_ = label; }
    bool isEditMode() const { return !initialLabel_.isEmpty(); }
    bool isFormValid() const;
    // A label that is not blank and, when renaming, differs from the old one once both are trimmed.
    bool canConfirm() const;
    QString trimmedLabel() const { return label_.trimmed(); }

private:
    QString initialLabel_;
    QString label_;
};

} // namespace features::parameters
