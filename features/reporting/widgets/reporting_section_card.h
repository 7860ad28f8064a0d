#pragma once

#include "common/dashboard/dashboard_section_card.h"
#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace features::reporting {

// A report card: the small title above a card that holds the figures.
class ReportingSectionCard : public DashboardSectionCard {
    Q_OBJECT

public:
    ReportingSectionCard(const QString &titleKey, QWidget *child, QWidget *parent = nullptr)
        : DashboardSectionCard(titleKey, child, QMargins(16, 14, 16, 14), parent)
    {
    }
};

} // namespace features::reporting
