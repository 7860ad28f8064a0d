#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace common {
class AppPrimaryButton;
}

namespace features::assembly_plan {

class AssemblyVyrelMonthCalendar;

// The days an order occupies, picked one by one in a month grid: at least one and at most
// fourteen once there is one.
class AssemblyPlanOccupancyPickerSheet : public QWidget {
    Q_OBJECT

public:
    AssemblyPlanOccupancyPickerSheet(const QString &title, const QStringList &initialKeys, const QDateTime &now,
                                     QWidget *parent = nullptr);

    // The chosen days' keys in ascending order.
    QStringList selectedKeys() const;
    AssemblyVyrelMonthCalendar *calendar() const { return calendar_; }

private:
    void choose(const QList<QDate> &days);
    void refresh();

    QList<QDate> selected_;
    AssemblyVyrelMonthCalendar *calendar_ = nullptr;
    QLabel *count_ = nullptr;
    AppPrimaryButton *confirm_ = nullptr;
};

// Completes with the chosen date keys, sorted, or none when cancelled or dismissed.
QCoro::Task<std::optional<QStringList>> showAssemblyPlanOccupancyPicker(QWidget *context, QStringList initialKeys,
                                                                         QString title);

} // namespace features::assembly_plan
