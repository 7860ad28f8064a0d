#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_production_delivery_stats.h"
#include "features/reporting/widgets/reporting_section_card.h"

namespace features::reporting {

// Orders produced and delivered in the period, by count and volume.
class ReportingProductionDeliverySection : public ReportingSectionCard {
    Q_OBJECT

public:
    ReportingProductionDeliverySection(const ReportingProductionDeliveryStats &stats, const QString &languageCode,
                                       QWidget *parent = nullptr);
};

} // namespace features::reporting
