#pragma once

#include "core/models/payment_type_config.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::parameters {

// What the payment type sheet holds while it is open: the label, the size of the adjustment as
// typed (never with a sign) and the sign chosen with the toggle. A minus typed into the
// adjustment only turns the sign negative; the toggle is the one way back.
class PaymentTypeEditorDraft {
public:
    // `editing`: the type being edited, or none when adding. Numbers are read and written in
    // `languageCode`, taken once when the sheet opens.
    PaymentTypeEditorDraft(std::optional<PaymentTypeConfig> editing, QString languageCode);

    const QString &label() const { return label_; }
    void setLabel(const QString &label) { label_ = label; }
    const QString &adjustmentText() const { return adjustmentText_; }
    // Takes the adjustment text as the field now holds it with the caret at `caret`; a leading
    // minus is taken off and turns the sign negative. Returns the caret for the stored text.
    int setAdjustmentText(const QString &text, int caret);
    bool isNegative() const { return negative_; }
    void toggleSign() { negative_ = !negative_; }

    QString decimalSeparator() const;
    bool isEditMode() const { return editMode_; }
    bool isFormValid() const;
    // A new type needs a label; an edited one also needs a difference from what it was.
    bool canConfirm() const;
    // The adjustment as a number: blank or a lone separator is 0, a trailing separator is
    // dropped, what does not parse is 0; clamped to -99..99.
    double parsedAdjustmentPercent() const;
    PaymentTypeConfig draftConfig() const;

    const QString &initialAdjustmentText() const { return initialAdjustmentText_; }

private:
    QString languageCode_;
    bool editMode_;
    QString initialLabel_;
    QString initialAdjustmentText_;
    bool initialNegative_;
    QString label_;
    QString adjustmentText_;
    bool negative_;
};

} // namespace features::parameters
