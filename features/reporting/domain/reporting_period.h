#pragma once

#include "features/features_namespace.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace features::reporting {

enum class ReportingPeriodType { week, month };

// One report's span: an ISO week (Monday to Sunday) or a calendar month of the firm's day,
// which is UTC+03:00 all year round. `start` is inclusive and `end` exclusive, both in UTC, and
// `end` is the next period's `start`. The key ("2025-W03", "2025-02") names the period everywhere.
struct ReportingPeriod {
    ReportingPeriodType type = ReportingPeriodType::week;
    QString key;
    QDateTime start;
    QDateTime end;
    QString labelKey;
    // The label's placeholders in the order they were filled; the value under "month" is itself
    // a translation key, every other value a plain decimal number.
    QList<QPair<QString, QString>> labelArgs;

    QString labelArg(const QString &name) const;

    friend bool operator==(const ReportingPeriod &, const ReportingPeriod &) = default;
};

} // namespace features::reporting
