/*
 * Backs a sheet for adding or editing one volume pricing tier, keeping what the user typed as text
 * and turning it into a tier only at the end. A draft starts in one of the two factories, which
 * sort the tiers, remember the starting numbers and write them out in the draft's language. The
 * setters then replace texts freely, and each check parses them again, so no parsed value can go
 * stale. The error keys feed the form check, that feeds the confirm check, and the result is built
 * only when the confirm check passes.
 */
#include "features/features_namespace.h"
#include "features/parameters/models/volume_pricing_tier_editor_draft.h"

#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/services/volume_pricing_tier_list_operations.h"
#include "features/calculator/services/volume_pricing_tier_validator.h"

namespace features::parameters {

namespace {

const QString kRequiredField = QStringLiteral("required_field");
const QString kInvalidNumber = QStringLiteral("please_enter_valid_number");
const QString kInvalidRatio = QStringLiteral("please_enter_ratio_between_0_100");

} // namespace

// Sorting comes first because last() has to be the highest tier, whose percentages the new one
// takes over. With no tiers yet, the defaults of 25 and 20 percent are used instead.
VolumePricingTierEditorDraft VolumePricingTierEditorDraft::forAdding(const QList<VolumePricingTier> &tiers,
                                                                     const QString &languageCode)
{
    VolumePricingTierEditorDraft draft;
    draft.languageCode_ = languageCode;
    draft.tiersAtOpening_ = VolumePricingTierListHelper::normalizeOrder(tiers);
    // The id is fixed at opening, so asking for the result repeatedly gives the same tier id.
    draft.tierId_ = VolumePricingTier::generateId();
    draft.initialMinVolume_ = calculator::VolumePricingTierListOperations::suggestedNextMinVolumeM3(draft.tiersAtOpening_);
    draft.initialMargin_ = draft.tiersAtOpening_.isEmpty() ? kDefaultMarginPercent
                                                           : draft.tiersAtOpening_.last().marginPercent();
    draft.initialMaxDiscount_ = draft.tiersAtOpening_.isEmpty() ? kDefaultMaxDiscountPercent
                                                                : draft.tiersAtOpening_.last().maxDiscountPercent();
    draft.minVolumeText_ = LocaleNumberHelper::format(languageCode, *draft.initialMinVolume_, 2);
    draft.marginText_ = LocaleNumberHelper::format(languageCode, draft.initialMargin_, 0);
    draft.maxDiscountText_ = LocaleNumberHelper::format(languageCode, draft.initialMaxDiscount_, 0);
    return draft;
}

// The position counts in the sorted list, not in the order the caller passed, so a caller must
// take it from tiers sorted the same way.
std::optional<VolumePricingTierEditorDraft> VolumePricingTierEditorDraft::forEditing(
    const QList<VolumePricingTier> &tiers, qsizetype position, const QString &languageCode)
{
    const QList<VolumePricingTier> sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    if (position < 0 || position >= sorted.size())
        return std::nullopt;
    const VolumePricingTier &tier = sorted.at(position);
    VolumePricingTierEditorDraft draft;
    draft.languageCode_ = languageCode;
    draft.tiersAtOpening_ = sorted;
    draft.editPosition_ = position;
    draft.tierId_ = tier.id();
    // A minimum of exactly 0 marks the base tier. Its minimum text and starting minimum stay
    // empty, and the later checks skip both.
    draft.baseTier_ = tier.minVolumeM3() == 0;
    if (!draft.baseTier_) {
        draft.initialMinVolume_ = tier.minVolumeM3();
        draft.minVolumeText_ = LocaleNumberHelper::format(languageCode, tier.minVolumeM3(), 2);
    }
    draft.initialMargin_ = tier.marginPercent();
    draft.initialMaxDiscount_ = tier.maxDiscountPercent();
    draft.marginText_ = LocaleNumberHelper::format(languageCode, tier.marginPercent(), 0);
    draft.maxDiscountText_ = LocaleNumberHelper::format(languageCode, tier.maxDiscountPercent(), 0);
    return draft;
}

bool VolumePricingTierEditorDraft::canAddTier(const QList<VolumePricingTier> &tiers)
{
    return tiers.size() < calculator::VolumePricingTierValidator::kMaxTiers;
}

// Reads in the language the factories formatted with; a text in another notation could fail or
// give another number.
std::optional<double> VolumePricingTierEditorDraft::parse(const QString &text) const
{
    return LocaleNumberHelper::tryParse(text.trimmed(), languageCode_);
}

std::optional<QString> VolumePricingTierEditorDraft::minVolumeErrorKey() const
{
    if (minVolumeText_.trimmed().isEmpty())
        return kRequiredField;
    const std::optional<double> value = parse(minVolumeText_);
    // Zero is refused here because it belongs to the base tier, which never needs this check to
    // pass.
    if (!value || *value <= 0)
        return kInvalidNumber;
    // The position is empty when adding; when editing it tells the list check which tier is being
    // replaced.
    return calculator::VolumePricingTierListOperations::validateMinVolumeM3(editPosition_, tiersAtOpening_, *value);
}

std::optional<QString> VolumePricingTierEditorDraft::ratePercentErrorKey(const QString &text,
                                                                         const QString &languageCode)
{
    if (text.trimmed().isEmpty())
        return kRequiredField;
    const std::optional<double> value = LocaleNumberHelper::tryParse(text.trimmed(), languageCode);
    // Both ends are allowed: 0 and 100 pass, while 100.5 or a text that is no number gives the
    // ratio key.
    if (!value || *value < 0 || *value > 100)
        return kInvalidRatio;
    return std::nullopt;
}

std::optional<QString> VolumePricingTierEditorDraft::marginErrorKey() const
{
    return ratePercentErrorKey(marginText_, languageCode_);
}

std::optional<QString> VolumePricingTierEditorDraft::maxDiscountErrorKey() const
{
    return ratePercentErrorKey(maxDiscountText_, languageCode_);
}

bool VolumePricingTierEditorDraft::isFormValid() const
{
    // The base tier has to bypass the minimum check, since its empty text would give the
    // required-field key and block every edit.
    return !marginErrorKey() && !maxDiscountErrorKey() && (baseTier_ || !minVolumeErrorKey());
}

bool VolumePricingTierEditorDraft::hasChanges() const
{
    // Numbers are compared, not texts, so retyping the same value in another form is no change.
    const auto differs = [this](const QString &text, std::optional<double> initial) {
        const std::optional<double> value = parse(text);
        return !value || !initial || *value != *initial;
    };
    return differs(marginText_, initialMargin_) || differs(maxDiscountText_, initialMaxDiscount_)
           || (!baseTier_ && differs(minVolumeText_, initialMinVolume_));
}

bool VolumePricingTierEditorDraft::canConfirm() const
{
    return isFormValid() && (!isEditing() || hasChanges());
}

std::optional<VolumePricingTier> VolumePricingTierEditorDraft::result() const
{
    if (!canConfirm())
        return std::nullopt;
    const std::optional<double> margin = parse(marginText_);
    const std::optional<double> discount = parse(maxDiscountText_);
    // The base tier has no text to parse, so its minimum is set to 0 directly and it stays the
    // base tier.
    const std::optional<double> minVolume = baseTier_ ? std::optional<double>(0) : parse(minVolumeText_);
    if (!margin || !discount || !minVolume)
        return std::nullopt;
    return VolumePricingTier(tierId_, *minVolume, *margin, *discount);
}

} // namespace features::parameters
