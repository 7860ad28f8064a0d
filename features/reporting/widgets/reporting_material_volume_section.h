#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_material_volume_stats.h"
#include "features/reporting/widgets/reporting_section_card.h"

#include <QStringList>

namespace features::reporting {

class ReportingStatCard;

// Offers or orders of the period by material: count, total and average volume, all together,
// then stainless, then galvanised, in three rows of three.
class ReportingMaterialVolumeSection : public ReportingSectionCard {
    Q_OBJECT

public:
    struct LabelKeys {
        QString count;
        QString stainlessCount;
        QString stainlessTotal;
        QString stainlessAverage;
        QString galvanizedCount;
        QString galvanizedTotal;
        QString galvanizedAverage;
    };

    ReportingMaterialVolumeSection(const QString &titleKey, const ReportingMaterialVolumeStats &stats,
                                   const LabelKeys &keys, const QString &languageCode, QWidget *parent = nullptr);

    static LabelKeys offerKeys();
    static LabelKeys orderKeys();

    QList<ReportingStatCard *> statCards() const;
};

} // namespace features::reporting
