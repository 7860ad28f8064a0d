/*
 * Edits a list of volume pricing tiers and supplies the tier editor with its suggested minimum,
 * its input check and its range labels. The edits work on copies, which the list helper puts in
 * order of minimum volume, and hand back a new list. An index given to these methods therefore
 * means a place in that order, whatever order the caller's list has. An edit that is refused
 * returns a copy of the input and no error, so callers who need a reason must validate first.
 */
#include "features/calculator/services/volume_pricing_tier_list_operations.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/utils/locale_number_helper.h"

#include <algorithm>

namespace features::calculator {

namespace {

using Tiers = QList<VolumePricingTier>;

bool idTaken(const Tiers &tiers, const QString &id)
{
    return std::any_of(tiers.begin(), tiers.end(),
                       [&](const VolumePricingTier &tier) { return tier.id() == id; });
}

QString volumeText(double value, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, value, 2);
}

} // namespace

// Searches the list as given, without sorting it. The result fits the methods that take an index
// only when the list is already in order.
qsizetype VolumePricingTierListOperations::indexById(const Tiers &tiers, const QString &id)
{
    for (qsizetype i = 0; i < tiers.size(); ++i) {
        if (tiers.at(i).id() == id)
            return i;
    }
    return -1;
}

Tiers VolumePricingTierListOperations::insertTier(const Tiers &tiers, const VolumePricingTier &tier)
{
    // A second base tier is refused here. A minimum that equals another tier's is not;
    // validateMinVolumeM3 is the check for that.
    if (tier.minVolumeM3() == 0)
        return VolumePricingTierListHelper::clone(tiers);
    Tiers result = VolumePricingTierListHelper::clone(tiers);
    // Ids must stay unique, because indexById stops at the first match.
    if (tier.id().isEmpty() || idTaken(tiers, tier.id()))
        result.append(tier.withId(VolumePricingTier::generateId()));
    else
        result.append(tier.copyWith());
    return VolumePricingTierListHelper::normalizeOrder(result);
}

Tiers VolumePricingTierListOperations::updateTierAtIndex(const Tiers &tiers, qsizetype index,
                                                         const VolumePricingTier &tier)
{
    Tiers sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    // The index is tested against the sorted list, but a refusal returns the input in its own
    // order.
    if (index < 0 || index >= sorted.size())
        return VolumePricingTierListHelper::clone(tiers);
    const VolumePricingTier old = sorted.at(index);
    const bool isBase = old.minVolumeM3() == 0;
    // The id is always the old one, and a base tier ignores the minimum passed in, so an edit
    // cannot turn it into an ordinary tier.
    const VolumePricingTier replacement(old.id(), isBase ? 0.0 : tier.minVolumeM3(),
                                        tier.marginPercent(), tier.maxDiscountPercent());
    // With the minimum unchanged the tier keeps its place, so it is swapped where it stands.
    // Otherwise it may move: in 0, 5, 10, changing index 1 to 12 gives 0, 10, 12, and the edited
    // tier is now at index 2.
    if (isBase || old.minVolumeM3() == replacement.minVolumeM3()) {
        sorted[index] = replacement;
        return sorted;
    }
    sorted.removeAt(index);
    sorted.append(replacement);
    return VolumePricingTierListHelper::normalizeOrder(sorted);
}

Tiers VolumePricingTierListOperations::removeTierAtIndex(const Tiers &tiers, qsizetype index)
{
    Tiers sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    // The base tier is recognised by its minimum of exactly 0, and asking to remove it changes
    // nothing.
    if (index < 0 || index >= sorted.size() || sorted.at(index).minVolumeM3() == 0)
        return VolumePricingTierListHelper::clone(tiers);
    sorted.removeAt(index);
    return sorted;
}

double VolumePricingTierListOperations::suggestedNextMinVolumeM3(const Tiers &tiers)
{
    if (tiers.isEmpty())
        return 5.0;
    // Minimums 0, 5 and 10 suggest 15; a base tier alone suggests 5.
    return VolumePricingTierListHelper::normalizeOrder(tiers).last().minVolumeM3() + 5.0;
}

std::optional<QString> VolumePricingTierListOperations::validateMinVolumeM3(
    std::optional<qsizetype> editingIndex, const Tiers &tiers, double value)
{
    if (!(value > 0))
        return QStringLiteral("volume_pricing_min_volume_must_be_positive");
    const Tiers sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    QList<double> minimums;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        // The edited tier's own minimum is left out, or saving it unchanged would count as a
        // duplicate. The base needs no comparison, as the value is already known to be above 0.
        if (sorted.at(i).minVolumeM3() == 0 || (editingIndex && *editingIndex == i))
            continue;
        minimums.append(sorted.at(i).minVolumeM3());
    }
    minimums.append(value);
    std::sort(minimums.begin(), minimums.end());
    // Sorting puts equal values side by side: 5 typed next to 5 and 10 gives 5, 5, 10 and is
    // refused. Only exact equality counts, so 5.001 passes.
    if (std::adjacent_find(minimums.begin(), minimums.end()) != minimums.end())
        return QStringLiteral("volume_pricing_min_volume_must_increase");
    return std::nullopt;
}

QString VolumePricingTierListOperations::volumeLabelForTier(qsizetype index,
                                                            const QString &languageCode,
                                                            const Tiers &tiers)
{
    const Tiers sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    if (index < 0 || index >= sorted.size())
        return {};
    // A lone tier has no neighbour to bound it, so it gets a label without numbers.
    if (sorted.size() == 1)
        return LabelTranslation::translate(QStringLiteral("volume_pricing_tier_all_volumes_label"),
                                           languageCode);
    const double minimum = sorted.at(index).minVolumeM3();
    const bool hasNext = index + 1 < sorted.size();
    if (!hasNext) {
        QString text = LabelTranslation::translate(QStringLiteral("volume_pricing_tier_above_label"),
                                                   languageCode);
        return text.replace(QStringLiteral("{volume}"), volumeText(minimum, languageCode));
    }
    QString text =
        LabelTranslation::translate(QStringLiteral("volume_pricing_tier_range_label"), languageCode);
    // A tier ends where the next one starts: for 0, 5, 10, index 1 fills in 5 and 10, while index
    // 2 took the open-ended label above.
    text.replace(QStringLiteral("{min}"), volumeText(minimum, languageCode));
    return text.replace(QStringLiteral("{max}"),
                        volumeText(sorted.at(index + 1).minVolumeM3(), languageCode));
}

} // namespace features::calculator
