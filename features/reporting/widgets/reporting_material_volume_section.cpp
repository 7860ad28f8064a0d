/*
 * Turns volume statistics into a card with three rows of figures. The free function body builds
 * the whole content before the base class is constructed, calling rowOf once for each row, and the
 * result goes to ReportingSectionCard as its child. The label keys come from the caller, with
 * offerKeys and orderKeys as the two ready sets, so one layout serves both. The figures are
 * formatted once, at construction.
 */
#include "features/reporting/widgets/reporting_material_volume_section.h"

#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_stat_card.h"
#include "features/reporting/widgets/reporting_stats_row.h"

#include <QVBoxLayout>

namespace features::reporting {

namespace {

QWidget *rowOf(const QString &countKey, int count, const QString &totalKey, double total, const QString &averageKey,
               const QString &language)
{
    using F = ReportingDisplayFormatter;
    // With a count of zero there is no average, so the placeholder is shown and the division is
    // skipped. Otherwise a total of 12.5 over 5 gives 2.5.
    const QString average = count == 0 ? F::kNone : F::volume(total / count, language);
    return new ReportingStatsRow({new ReportingStatCard(countKey, F::count(count, language)),
                                  new ReportingStatCard(totalKey, F::volume(total, language)),
                                  new ReportingStatCard(averageKey, average)});
}

// Has to be a free function: it runs while the base constructor's arguments are evaluated, when no
// member of the section can be used yet.
QWidget *body(const ReportingMaterialVolumeStats &stats, const ReportingMaterialVolumeSection::LabelKeys &keys,
              const QString &language)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The overall row takes just its count label from the keys; its total and average labels are
    // the same for offers and orders.
    column->addWidget(rowOf(keys.count, stats.count, QStringLiteral("reporting_total_volume"), stats.totalVolumeM3,
                            QStringLiteral("reporting_average_volume"), language));
    column->addWidget(rowOf(keys.stainlessCount, stats.stainlessCount, keys.stainlessTotal, stats.stainlessVolumeM3,
                            keys.stainlessAverage, language));
    column->addWidget(rowOf(keys.galvanizedCount, stats.galvanizedCount, keys.galvanizedTotal,
                            stats.galvanizedVolumeM3, keys.galvanizedAverage, language));
    return content;
}

} // namespace

ReportingMaterialVolumeSection::ReportingMaterialVolumeSection(const QString &titleKey,
                                                               const ReportingMaterialVolumeStats &stats,
                                                               const LabelKeys &keys, const QString &languageCode,
                                                               QWidget *parent)
    : ReportingSectionCard(titleKey, body(stats, keys, languageCode), parent)
{
}

ReportingMaterialVolumeSection::LabelKeys ReportingMaterialVolumeSection::offerKeys()
{
    // The values fill LabelKeys by position. All fields are strings, so a swapped pair would still
    // compile and put the wrong label on a figure. Keep the order of the struct.
    return {QStringLiteral("reporting_offers_count"),
            QStringLiteral("reporting_stainless_count"),
            QStringLiteral("reporting_stainless_total_volume"),
            QStringLiteral("reporting_stainless_average_volume"),
            QStringLiteral("reporting_galvanized_count"),
            QStringLiteral("reporting_galvanized_total_volume"),
            QStringLiteral("reporting_galvanized_average_volume")};
}

ReportingMaterialVolumeSection::LabelKeys ReportingMaterialVolumeSection::orderKeys()
{
    return {QStringLiteral("reporting_orders_count"),
            QStringLiteral("reporting_orders_stainless_count"),
            QStringLiteral("reporting_orders_stainless_total_volume"),
            QStringLiteral("reporting_orders_stainless_average_volume"),
            QStringLiteral("reporting_orders_galvanized_count"),
            QStringLiteral("reporting_orders_galvanized_total_volume"),
            QStringLiteral("reporting_orders_galvanized_average_volume")};
}

QList<ReportingStatCard *> ReportingMaterialVolumeSection::statCards() const
{
    // The search is recursive, which it must be, as the cards are handed to the rows and not to
    // the content widget itself.
    return child()->findChildren<ReportingStatCard *>();
}

} // namespace features::reporting
