#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::parameters {

// What the tier editor sheet holds for one opening, apart from its widgets: the three typed
// texts, what they started from and the tiers as they were when the sheet opened. Every check
// gives a translation key; the field shows its translation.
class VolumePricingTierEditorDraft {
public:
    static constexpr double kDefaultMarginPercent = 25;
    static constexpr double kDefaultMaxDiscountPercent = 20;

    // A new tier: 5 m³ above the highest tier, with the highest tier's percentages.
    static VolumePricingTierEditorDraft forAdding(const QList<VolumePricingTier> &tiers, const QString &languageCode);
    // The tier at `position` of the tiers by minimum volume; nothing for a position outside them.
    static std::optional<VolumePricingTierEditorDraft> forEditing(const QList<VolumePricingTier> &tiers,
                                                                   qsizetype position, const QString &languageCode);
    // The add button stays enabled below 10 tiers.
    static bool canAddTier(const QList<VolumePricingTier> &tiers);

    bool isEditing() const { return editPosition_.has_value(); }
    // The base tier (minimum 0) has no minimum field and cannot be deleted.
    bool isBaseTier() const { return baseTier_; }
    bool canDelete() const { return isEditing() && !baseTier_; }
    const QString &tierId() const { return tierId_; }
    const QList<VolumePricingTier> &tiersAtOpening() const { return tiersAtOpening_; }

    const QString &minVolumeText() const { return minVolumeText_; }
    const QString &marginText() const { return marginText_; }
    const QString &maxDiscountText() const { return maxDiscountText_; }
    void setMinVolumeText(QString text) { minVolumeText_ = std::move(text); }
    void setMarginText(QString text) { marginText_ = std::move(text); }
    void setMaxDiscountText(QString text) { maxDiscountText_ = std::move(text); }

    std::optional<QString> minVolumeErrorKey() const;
    std::optional<QString> marginErrorKey() const;
    std::optional<QString> maxDiscountErrorKey() const;

    bool isFormValid() const;
    // Editing only: a value differs from what the sheet opened with (a text that is no number
    // counts as different).
    bool hasChanges() const;
    // Adding needs a valid form; editing also a change.
    bool canConfirm() const;
    // The tier the sheet closes with, when it can be confirmed.
    std::optional<VolumePricingTier> result() const;

private:
    VolumePricingTierEditorDraft() = default;

    std::optional<double> parse(const QString &text) const;
    static std::optional<QString> ratePercentErrorKey(const QString &text, const QString &languageCode);

    QString languageCode_;
    bool baseTier_ = false;
    std::optional<double> initialMinVolume_;
    double initialMargin_ = 0;
    double initialMaxDiscount_ = 0;
    QList<VolumePricingTier> tiersAtOpening_;
    std::optional<qsizetype> editPosition_;
    QString tierId_;
    QString minVolumeText_;
    QString marginText_;
    QString maxDiscountText_;
};

} // namespace features::parameters
