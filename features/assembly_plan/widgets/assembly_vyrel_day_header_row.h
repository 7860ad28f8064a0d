#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace features::assembly_plan {

// The top row of a day's card: its number and weekday, what the day holds, and, for those who
// may plan, the button that adds to it (also on a closed day: a block can sit beside a job).
class AssemblyVyrelDayHeaderRow : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelDayHeaderRow(const QString &dateKey, bool isToday, bool isClosed, qsizetype scheduleCount,
                              bool mayWrite, std::function<void()> onAdd, QWidget *parent = nullptr);

    QLabel *dateLabel() const { return date_; }
    QLabel *statusLabel() const { return status_; }
    // Null without the write right.
    QAbstractButton *addButton() const { return add_; }

private:
    QLabel *date_;
    QLabel *status_;
    QAbstractButton *add_ = nullptr;
};

} // namespace features::assembly_plan
