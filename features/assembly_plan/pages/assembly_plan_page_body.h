#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace features::assembly_plan {

class AssemblyVyrelDaySection;
class AssemblyVyrelMonthGrid;
class AssemblyVyrelPeriodSelector;
class AssemblyVyrelWeekOverview;

// The plan's scrolling column: the period switch and stepper, then the week strip with a card
// per day, or the month grid with the selected day's card. It is rebuilt from the controller's
// state; the highlighted day of the week strip is its own.
class AssemblyPlanPageBody : public QWidget {
    Q_OBJECT

public:
    struct State {
        reporting::ReportingPeriodType periodType = reporting::ReportingPeriodType::month;
        reporting::ReportingPeriod period;
        QList<AssemblyPlanDayGroup> dayGroups;
        QString selectedDateKey;
        QString languageCode;
        bool mayWrite = false;
        bool loading = false;
    };

    struct Callbacks {
        std::function<void(reporting::ReportingPeriodType)> setPeriodType;
        std::function<void()> previous;
        std::function<void()> next;
        std::function<void()> current;
        std::function<void(const QString &)> selectDateKey;
    };

    static constexpr int kMaxWidth = 1000;
    static constexpr int kScrollToDayMs = 280;
    // Where a day's card comes to rest after a tap on the week strip, as a share of the viewport.
    static constexpr qreal kScrollToDayTop = 0.08;

    AssemblyPlanPageBody(Callbacks callbacks, AssemblyPlanDayContext dayContext, QWidget *parent = nullptr);

    void setState(State state);
    const State &state() const { return state_; }

    QString highlightedDateKey() const { return highlighted_; }
    // The week view's scroll to a day: the day is highlighted at once and its card scrolled into
    // view after the next frame.
    void scrollToDateKey(const QString &dateKey);

    QScrollArea *scrollArea() const { return scroll_; }
    QVariantAnimation *scrollAnimation() const { return animation_; }
    AssemblyVyrelPeriodSelector *periodSelector() const { return selector_; }
    AssemblyVyrelWeekOverview *weekOverview() const { return overview_; }
    AssemblyVyrelMonthGrid *monthGrid() const { return grid_; }
    QList<AssemblyVyrelDaySection *> daySections() const;
    AssemblyVyrelDaySection *sectionFor(const QString &dateKey) const;
    QWidget *emptyMessage() const { return empty_; }
    bool showsLoading() const { return loadingRows_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void addSection(const AssemblyPlanDayGroup &group, const QString &today);
    void scrollToSection(const QString &dateKey);

    Callbacks callbacks_;
    AssemblyPlanDayContext dayContext_;
    State state_;
    bool hasState_ = false;
    bool navigated_ = false;
    bool compact_ = false;
    QString highlighted_;
    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *column_;
    QVariantAnimation *animation_;
    QPointer<QWidget> built_;
    AssemblyVyrelPeriodSelector *selector_ = nullptr;
    AssemblyVyrelWeekOverview *overview_ = nullptr;
    AssemblyVyrelMonthGrid *grid_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *loadingRows_ = nullptr;
    QHash<QString, QPointer<AssemblyVyrelDaySection>> sections_;
};

} // namespace features::assembly_plan
