/*
 * Shows produced orders in one row and delivered orders in the next, each as a count card beside a
 * volume card. The base class receives an empty widget, which the constructor then fills through
 * child(). All texts are formatted here once, in the given language, so new figures need a new
 * section.
 */
#include "features/reporting/widgets/reporting_production_delivery_section.h"

#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_stat_card.h"
#include "features/reporting/widgets/reporting_stats_row.h"

#include <QVBoxLayout>

namespace features::reporting {

ReportingProductionDeliverySection::ReportingProductionDeliverySection(const ReportingProductionDeliveryStats &stats,
                                                                       const QString &languageCode, QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_production_delivery_section"), new QWidget, parent)
{
    using F = ReportingDisplayFormatter;
    setObjectName(QStringLiteral("reportingProductionDeliverySection"));
    // The layout belongs on the content widget handed to the base above, not on the section
    // itself.
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ReportingStatsRow(
        {new ReportingStatCard(QStringLiteral("reporting_produced_count"), F::count(stats.producedCount, languageCode)),
         new ReportingStatCard(QStringLiteral("reporting_produced_volume"), F::volume(stats.producedVolumeM3, languageCode))}));
    column->addWidget(new ReportingStatsRow(
        {new ReportingStatCard(QStringLiteral("reporting_delivered_count"), F::count(stats.deliveredCount, languageCode)),
         new ReportingStatCard(QStringLiteral("reporting_delivered_volume"), F::volume(stats.deliveredVolumeM3, languageCode))}));
}

} // namespace features::reporting
