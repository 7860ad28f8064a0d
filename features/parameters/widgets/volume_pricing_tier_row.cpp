/*
 * Builds a list row for one pricing tier: the volume label on top, margin and discount side by
 * side below, all wrapped in a tappable row that receives onTap. The texts are computed once in
 * the constructor, so a changed tier or language code needs a new row.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/volume_pricing_tier_row.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/services/volume_pricing_tier_list_operations.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

// The font is set inside the theme callback so that it is taken from the current theme's
// typography; `role` picks the colour by pointing at a member of the colour scheme.
QLabel *styled(qreal size, int weight, QColor VyrelColorScheme::*role)
{
    auto *label = new QLabel;
    VyrelThemeScope::followTheme(label, [label, size, weight] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(size).withWeight(weight).font());
    });
    VyrelThemeScope::colorLabel(label, role);
    return label;
}

// "Margin: %25": the percent sign stands before the number in every language.
QString percentText(const QString &labelKey, double value, const QString &languageCode)
{
    // Only the number is formatted for languageCode; the label lookup is given just the key.
    return LabelTranslation::translate(labelKey) + QStringLiteral(": %") + LocaleNumberHelper::format(languageCode, value, 0);
}

} // namespace

VolumePricingTierRow::VolumePricingTierRow(qsizetype position, const QList<VolumePricingTier> &tiers,
                                           const QString &languageCode, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    // `position` must be a valid index, as QList::at() does not tolerate one out of range. The
    // reference is used only during construction, so the caller's list need not outlive it.
    const VolumePricingTier &tier = tiers.at(position);
    setObjectName(QStringLiteral("tier_row_") + tier.id());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    volume_ = styled(14, 600, &VyrelColorScheme::foreground);
    volume_->setObjectName(QStringLiteral("tierVolume"));
    // Takes the whole list and the position, not just the tier, so the list must be complete and
    // in order.
    volume_->setText(calculator::VolumePricingTierListOperations::volumeLabelForTier(position, languageCode, tiers));
    column->addWidget(volume_);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    margin_ = styled(12, 400, &VyrelColorScheme::mutedForeground);
    margin_->setObjectName(QStringLiteral("tierMargin"));
    margin_->setText(percentText(QStringLiteral("volume_pricing_tier_margin_label"), tier.marginPercent(), languageCode));
    discount_ = styled(12, 400, &VyrelColorScheme::mutedForeground);
    discount_->setObjectName(QStringLiteral("tierDiscount"));
    discount_->setText(
        percentText(QStringLiteral("volume_pricing_tier_max_discount_label"), tier.maxDiscountPercent(), languageCode));
    figures->addWidget(margin_);
    figures->addWidget(discount_);
    // The stretch takes up the spare width and keeps both figures at the left.
    figures->addStretch(1);
    column->addLayout(figures);

    // The vertical margins of 10 are passed to the tappable row instead of being set on this outer
    // layout, which has none.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new ParametersTappableListRow(std::move(onTap), content, QMargins(0, 10, 0, 10)));
}

} // namespace features::parameters
