#pragma once

#include "features/features_namespace.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppSecondaryButton;
}

namespace features::assembly_plan {

// The plan's month grid: one month at a time, weeks from Monday, days outside the bounds greyed
// out and not pickable, today ringed. Every selected day is drawn as a day of its own, also when
// selected days touch. The calendar does not change its selection itself: a press on a day (or
// Enter/Space on the focused one) reports the selection it asks for, and the owner decides.
class AssemblyVyrelMonthCalendar : public QWidget {
    Q_OBJECT

public:
    enum class Mode { single, multiple };

    AssemblyVyrelMonthCalendar(Mode mode, QDate firstDay, QDate lastDay, QDate today, QList<QDate> selected,
                               QDate shownMonth, QWidget *parent = nullptr);

    // Whether a day may change its state now (besides lying within the bounds).
    void setToggleRule(std::function<bool(QDate day, bool selected)> rule);
    void setSelectedDays(QList<QDate> days);
    QList<QDate> selectedDays() const { return selected_; }

    QDate shownMonth() const { return shownMonth_; }
    void showMonth(QDate anyDayOfMonth);
    QDate focusedDay() const { return focused_; }
    bool isDayEnabled(QDate day) const;
    // Where `day` is drawn; empty when it is not in the shown month.
    QRect dayRect(QDate day) const;
    AppSecondaryButton *previousButton() const { return previous_; }
    AppSecondaryButton *nextButton() const { return next_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The selection a press asks for: single mode gives the pressed day alone; multiple mode
    // the current days with the pressed one added or taken away, in ascending order.
    void selectionRequested(const QList<QDate> &days);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect gridRect() const;
    QDate dayAt(const QPoint &point) const;
    void press(QDate day);
    void refreshHeader();

    Mode mode_;
    QDate first_;
    QDate last_;
    QDate today_;
    QList<QDate> selected_;
    QDate shownMonth_;
    QDate focused_;
    std::function<bool(QDate, bool)> rule_;
    QLabel *title_ = nullptr;
    AppSecondaryButton *previous_ = nullptr;
    AppSecondaryButton *next_ = nullptr;
};

} // namespace features::assembly_plan
