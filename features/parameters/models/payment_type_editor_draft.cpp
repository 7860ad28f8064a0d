/*
 * Holds the label, unsigned adjustment text and sign of a payment type during editing, and turns
 * them into a config. The sign lives apart from the text throughout: it is split off on loading
 * and typing, and joined again when the number is parsed.
 */
#include "features/features_namespace.h"
#include "features/parameters/models/payment_type_editor_draft.h"

#include "core/utils/locale_number_helper.h"
#include "features/parameters/utils/parameters_form_validators.h"

#include <QtGlobal>

#include <cmath>

namespace features::parameters {

PaymentTypeEditorDraft::PaymentTypeEditorDraft(std::optional<PaymentTypeConfig> editing, QString languageCode)
    : languageCode_(std::move(languageCode))
    , editMode_(editing.has_value())
{
    const double value = editing ? editing->adjustmentPercent() : 0;
    initialLabel_ = editing ? editing->label() : QString();
    // An adjustment of -5 is split into a negative sign and the text for 5.
    initialNegative_ = value < 0;
    initialAdjustmentText_ = LocaleNumberHelper::format(languageCode_, std::abs(value));
    label_ = initialLabel_;
    adjustmentText_ = initialAdjustmentText_;
    negative_ = initialNegative_;
}

int PaymentTypeEditorDraft::setAdjustmentText(const QString &text, int caret)
{
    QString rest = text;
    // Each minus taken off moves the caret back by one: "-5" with the caret at 2 becomes "5" with
    // the caret at 1.
    while (rest.startsWith(QLatin1Char('-'))) {
        negative_ = true;
        rest.remove(0, 1);
        caret -= 1;
    }
    adjustmentText_ = rest;
    // A caret that stood before a removed minus would end up below 0, hence the bound.
    return qBound(0, caret, int(rest.size()));
}

QString PaymentTypeEditorDraft::decimalSeparator() const
{
    return languageCode_ == QLatin1String("tr") || languageCode_ == QLatin1String("de") ? QStringLiteral(",")
                                                                                        : QStringLiteral(".");
}

bool PaymentTypeEditorDraft::isFormValid() const
{
    return !ParametersFormValidators::requiredField(label_).has_value();
}

bool PaymentTypeEditorDraft::canConfirm() const
{
    if (!isFormValid())
        return false;
    if (!editMode_)
        return true;
    // The adjustment is compared as text, so another spelling of the same number counts as a
    // change.
    return label_.trimmed() != initialLabel_ || negative_ != initialNegative_
        || adjustmentText_.trimmed() != initialAdjustmentText_;
}

double PaymentTypeEditorDraft::parsedAdjustmentPercent() const
{
    QString text = adjustmentText_.trimmed();
    const QString separator = decimalSeparator();
    if (text.isEmpty() || text == separator)
        return 0;
    if (text.endsWith(separator))
        text.chop(separator.size());
    // The magnitude is made unsigned so that negative_ alone decides the sign. A typed 120 with
    // the negative sign becomes -120 and is then clamped to -99.
    const double magnitude = std::abs(LocaleNumberHelper::tryParse(text, languageCode_).value_or(0));
    return qBound(PaymentTypeConfig::kMinAdjustmentPercent, negative_ ? -magnitude : magnitude,
                  PaymentTypeConfig::kMaxAdjustmentPercent);
}

PaymentTypeConfig PaymentTypeEditorDraft::draftConfig() const
{
    return PaymentTypeConfig(label_.trimmed(), parsedAdjustmentPercent());
}

} // namespace features::parameters
