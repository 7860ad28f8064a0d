/*
 * Turns one state value into the scrolling plan column and throws the whole column away whenever a
 * new state, a layout switch or a highlighted day calls for another. setState stores the state and
 * calls rebuild, which picks one of four contents: loading rows, the empty text, a month grid with
 * the selected day's card, or a week strip with a card per day. Taps leave through the stored
 * callbacks and come back as a new setState, except a tap on the week strip, which is handled
 * here. Work that depends on the new widgets' geometry waits on a zero timer, because they have
 * none until the event loop lays them out.
 */
#include "features/assembly_plan/pages/assembly_plan_page_body.h"

#include "common/dashboard/zoziv_dashboard_constants.h"
#include "common/lists/app_vyrel_scroll_to_top_overlay.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/widgets/vyrel_item_group.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_section.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_grid.h"
#include "features/assembly_plan/widgets/assembly_vyrel_period_selector.h"
#include "features/assembly_plan/widgets/assembly_vyrel_week_overview.h"
#include "ui/glass/app_view_insets.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace features::assembly_plan {

namespace {

// A muted block standing in for a day while the plan loads.
class LoadingRow : public QWidget {
public:
    // The fixed height of 56 less the 10 pixels that paintEvent takes off above and below leaves a
    // block 36 high, so stacked rows show gaps without any spacing of their own.
    LoadingRow()
    {
        setObjectName(QStringLiteral("assemblyPlanLoadingRow"));
        setFixedHeight(56);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VyrelThemeScope::current().colors.muted);
        p.drawRoundedRect(QRectF(rect()).adjusted(12, 10, -12, -10), 8, 8);
    }
};

} // namespace

AssemblyPlanPageBody::AssemblyPlanPageBody(Callbacks callbacks, AssemblyPlanDayContext dayContext, QWidget *parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks))
    , dayContext_(std::move(dayContext))
    , content_(new QWidget)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("assemblyPlanBody"));
    auto *contentLayout = new QVBoxLayout(content_);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("assemblyPlanColumn"));
    // A fixed reading width on wide windows, centred at the top.
    column->setMaximumWidth(kMaxWidth);
    // column_ outlives every rebuild and holds one item, the current built_ widget. The scroll
    // area and its position therefore survive while the content is exchanged.
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    auto *centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(0);
    centred->addWidget(column, 1);
    centred->addStretch(0);
    contentLayout->addLayout(centred);
    contentLayout->addStretch(1);
    scroll_ = new InsetPaddedScrollArea(content_, QMargins(16, 12, 16, 88), QStringLiteral("assemblyPlanScroll"));
    auto *overlay = new AppVyrelScrollToTopOverlay(scroll_, scroll_);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(overlay);

    // The animation drives the scroll bar through integer values, so scrollToSection just sets a
    // start and an end. Whoever moves the bar directly has to stop the animation first, or its
    // next step overrides the move.
    animation_->setDuration(kScrollToDayMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { scroll_->verticalScrollBar()->setValue(value.toInt()); });
}

void AssemblyPlanPageBody::setState(State state)
{
    // A state counts as a new period if it is the first, if the user stepped since the last one,
    // or if the period or its type differs. Any other state, such as changed day groups within the
    // same week, keeps the highlighted day and does not send the scroll back to the top. The
    // comparison has to come before state_ is overwritten.
    const bool periodChanged = !hasState_ || navigated_ || state.period != state_.period || state.periodType != state_.periodType;
    navigated_ = false;
    state_ = std::move(state);
    hasState_ = true;
    if (periodChanged)
        highlighted_.clear();
    // The highlight is cleared before this call because the week strip receives it as a
    // constructor argument.
    rebuild();
    if (periodChanged) {
        // A scroll to a day that is still running would otherwise pull the bar away from the top
        // again.
        animation_->stop();
        // After the new days are laid out, back to the top.
        QTimer::singleShot(0, this, [this] { scroll_->verticalScrollBar()->setValue(0); });
    }
}

bool AssemblyPlanPageBody::event(QEvent *event)
{
    // The page frame hands its header's inset to this body; the scroll inside keeps its content
    // clear of the header with it.
    if (event->type() == QEvent::DynamicPropertyChange)
        AppViewInsets::set(scroll_, AppViewInsets::of(this));
    return QWidget::event(event);
}

void AssemblyPlanPageBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // compact_ holds the layout that the last rebuild used, so a resize that stays on the same
    // side of the switch costs nothing. Before the first state there is nothing to rebuild. The
    // timer keeps widgets from being replaced in the middle of a resize event.
    const bool compact = ZozivDashboardConstants::isPhoneLandscape(this);
    if (hasState_ && compact != compact_)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

QList<AssemblyVyrelDaySection *> AssemblyPlanPageBody::daySections() const
{
    // Searches the current column alone: a replaced one that still awaits deletion is no longer
    // reachable through built_. Before the first rebuild the list is empty.
    return built_ ? built_->findChildren<AssemblyVyrelDaySection *>() : QList<AssemblyVyrelDaySection *>();
}

AssemblyVyrelDaySection *AssemblyPlanPageBody::sectionFor(const QString &dateKey) const
{
    // Null when the day has no card, as for every unselected day in the month view. A pointer
    // obtained here dies with the column that the next rebuild replaces, so look it up again
    // instead of keeping it.
    return sections_.value(dateKey);
}

// Needs built_ to have its layout already, which rebuild sees to. If two groups shared a date key,
// both cards would be shown, but the lookup would find the later one.
void AssemblyPlanPageBody::addSection(const AssemblyPlanDayGroup &group, const QString &today)
{
    auto *section = new AssemblyVyrelDaySection(dayContext_, group, state_.languageCode, state_.mayWrite,
                                                group.dateKey == today);
    sections_.insert(group.dateKey, section);
    built_->layout()->addWidget(section);
}

void AssemblyPlanPageBody::rebuild()
{
    compact_ = ZozivDashboardConstants::isPhoneLandscape(this);
    // The old column goes after the current event: a tap that rebuilt the plan still runs in it.
    if (built_) {
        // Hidden and taken out of the layout at once, so that the old and the new column are never
        // shown together while the deletion is pending.
        built_->hide();
        column_->removeWidget(built_);
        built_->deleteLater();
    }
    // These point into the column that is going away. Each branch below sets only what it builds,
    // so the accessors return null for a view that is not shown, and showsLoading relies on
    // exactly that.
    selector_ = nullptr;
    overview_ = nullptr;
    grid_ = nullptr;
    empty_ = nullptr;
    loadingRows_ = nullptr;
    sections_.clear();

    built_ = new QWidget;
    built_->setObjectName(QStringLiteral("assemblyPlanBuilt"));
    auto *layout = new QVBoxLayout(built_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // Wraps a step so that the next setState scrolls to the top even if the period comes back
    // unchanged. The mark is set before the step runs, since the step may deliver the new state
    // right away. An unset callback still leaves a working button.
    auto markNavigated = [this](std::function<void()> step) {
        return [this, step] {
            navigated_ = true;
            if (step)
                step();
        };
    };
    AssemblyVyrelPeriodSelector::Callbacks selectorCallbacks;
    // Passed on unmarked: setState notices a different period type by comparison.
    selectorCallbacks.onSetPeriodType = callbacks_.setPeriodType;
    selectorCallbacks.onPrevious = markNavigated(callbacks_.previous);
    selectorCallbacks.onNext = markNavigated(callbacks_.next);
    selectorCallbacks.onCurrent = markNavigated(callbacks_.current);
    selector_ = new AssemblyVyrelPeriodSelector(state_.periodType, state_.period, std::move(selectorCallbacks));
    layout->addWidget(selector_);

    // Read once per rebuild, so that all cards are measured against the same day even around
    // midnight.
    const QString today = AssemblyPlanDayStatus::todayKey();
    auto emptyText = [&] {
        auto *label = new QLabel(LabelTranslation::translate(QStringLiteral("assembly_plan_empty_message")));
        label->setObjectName(QStringLiteral("assemblyPlanEmpty"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setContentsMargins(0, 24, 0, 24);
        VyrelThemeScope::colorLabel(label, &ui::VyrelColorScheme::mutedForeground);
        return label;
    };

    // Placeholders appear only while there is nothing to show. A reload that still has day groups
    // keeps them on screen, and testing this case first keeps the empty text from showing during
    // loading.
    if (state_.loading && state_.dayGroups.isEmpty()) {
        auto *group = new VyrelItemGroup;
        group->setObjectName(QStringLiteral("assemblyPlanLoading"));
        for (int i = 0; i < 4; ++i)
            group->addRow(new LoadingRow);
        loadingRows_ = group;
        layout->addWidget(group);
    } else if (state_.dayGroups.isEmpty()) {
        empty_ = emptyText();
        layout->addWidget(empty_);
    } else if (state_.periodType == reporting::ReportingPeriodType::month) {
        grid_ = new AssemblyVyrelMonthGrid(state_.period, state_.dayGroups, state_.selectedDateKey,
                                           [select = callbacks_.selectDateKey](const QString &key) {
                                               if (select)
                                                   select(key);
                                           },
                                           compact_);
        layout->addWidget(grid_);
        // The selected day may have no group in this period. The grid then stays, with the empty
        // text in place of the card.
        const auto selected = std::find_if(state_.dayGroups.cbegin(), state_.dayGroups.cend(),
                                           [&](const AssemblyPlanDayGroup &g) { return g.dateKey == state_.selectedDateKey; });
        if (selected != state_.dayGroups.cend()) {
            addSection(*selected, today);
        } else {
            empty_ = emptyText();
            layout->addWidget(empty_);
        }
    } else {
        overview_ = new AssemblyVyrelWeekOverview(state_.dayGroups, [this](const QString &key) { scrollToDateKey(key); },
                                                  highlighted_, compact_);
        layout->addWidget(overview_);
        for (const AssemblyPlanDayGroup &group : state_.dayGroups)
            addSection(group, today);
    }
    column_->addWidget(built_);
}

void AssemblyPlanPageBody::scrollToDateKey(const QString &dateKey)
{
    // Set before the rebuild, which hands it to the new week strip. The timer carries the key and
    // not a card, because another rebuild may replace the cards before it fires.
    highlighted_ = dateKey;
    rebuild();
    QTimer::singleShot(0, this, [this, dateKey] { scrollToSection(dateKey); });
}

void AssemblyPlanPageBody::scrollToSection(const QString &dateKey)
{
    AssemblyVyrelDaySection *section = sections_.value(dateKey);
    if (!section)
        return;
    // The card's top is measured within the scrolled content, then lowered by a share of the
    // viewport height. With a card at 900 and a viewport 600 high, the target is 900 - 48 = 852.
    // The clamp keeps the first and last days within the bar's range.
    const int top = section->mapTo(content_, QPoint(0, 0)).y();
    QScrollBar *bar = scroll_->verticalScrollBar();
    const int target = std::clamp(top - qRound(scroll_->viewport()->height() * kScrollToDayTop), bar->minimum(), bar->maximum());
    animation_->stop();
    // Starting from the bar's present value lets a second tap during a running scroll continue
    // from where it is, without a jump.
    animation_->setStartValue(bar->value());
    animation_->setEndValue(target);
    animation_->start();
}

} // namespace features::assembly_plan
