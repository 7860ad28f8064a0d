#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

namespace features::assembly_plan {

class AssemblyVyrelMonthCalendar;

// The calendar day an instant falls on in the firm's home time, as a plain date: the plan's
// pickers show Istanbul days whatever the machine's zone.
QDate assemblyVyrelUtcDay(const QDateTime &instant);

// One day in a month grid between the plan's picker bounds; always exactly one day chosen.
class AssemblyVyrelDatePickerSheet : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelDatePickerSheet(const QString &title, const QDateTime &initial, const QDateTime &firstDate,
                                 const QDateTime &lastDate, const QDateTime &now, QWidget *parent = nullptr);

    QDate selectedDay() const { return selected_; }
    AssemblyVyrelMonthCalendar *calendar() const { return calendar_; }

private:
    QDate selected_;
    AssemblyVyrelMonthCalendar *calendar_ = nullptr;
};

// Asks for one day, open on the day of `initial` (an instant). Completes with the chosen day (its
// year, month and day, to be read as a local date), or none when cancelled or dismissed.
QCoro::Task<std::optional<QDate>> showAssemblyVyrelDatePicker(QWidget *context, QDateTime initial, QString title);

} // namespace features::assembly_plan
