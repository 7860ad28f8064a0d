/*
 * Shows an order's production stages as a column of rows, each with a mark, a label and, where
 * done, an optional metadata line. The stage list, the labels and the number of completed stages
 * come from OrderProductionStageResolver; stateAt turns that number into a state per row, which
 * picks icon, colour and weight. The last completed row may carry an undo control, and a button
 * below completes the next stage. Both report through callbacks in the options and change nothing
 * here, so new progress needs a newly built timeline.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_production_stage_timeline.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/orders/detail/pages/order_action_sheets.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_production_stage_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr qreal kMarkSize = 20;

QColor markColor(OrderProductionStageTimeline::StageState state)
{
    switch (state) {
    case OrderProductionStageTimeline::StageState::completed: return AppProductionStageColors::completed();
    case OrderProductionStageTimeline::StageState::current: return AppProductionStageColors::current();
    case OrderProductionStageTimeline::StageState::pending: return AppProductionStageColors::pending();
    }
    // Reached only for a value outside the enum; it falls back to pending, as markIcon does, so
    // that icon and colour still match.
    return AppProductionStageColors::pending();
}

AppIconData markIcon(OrderProductionStageTimeline::StageState state)
{
    switch (state) {
    case OrderProductionStageTimeline::StageState::completed: return OrderDetailActionIcons::stageDone();
    case OrderProductionStageTimeline::StageState::current: return OrderDetailActionIcons::stageCurrent();
    case OrderProductionStageTimeline::StageState::pending: return OrderDetailActionIcons::stagePending();
    }
    return OrderDetailActionIcons::stagePending();
}

// The undo mark of the last done stage, a spinner of the same size while a stage change runs.
QWidget *revertControl(bool busy, const std::function<void()> &onRevert)
{
    if (busy) {
        auto *spinner = new AppCircularProgress(kMarkSize, AppProductionStageColors::revert());
        spinner->setObjectName(QStringLiteral("orderStageRevertBusy"));
        return spinner;
    }
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("orderStageRevertButton"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(LabelTranslation::translate(QStringLiteral("order_revert_last_stage_action")));
    button->setAccessibleName(button->toolTip());
    // The button is larger than its mark to give a wider target: 32 minus 20 leaves 12, hence the
    // offset of 6 on each side in the geometry below.
    button->setFixedSize(32, 32);
    auto *mark = new AppDuziva(OrderDetailActionIcons::revert(), kMarkSize, QString(), button);
    mark->setColor(AppProductionStageColors::revert());
    // The mark is a child lying over the button and would otherwise receive the clicks meant for
    // it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setGeometry(6, 6, 20, 20);
    // onRevert is captured by copy, since the reference points into the constructor's options,
    // which are gone by the time of a click. An empty callback is allowed and does nothing.
    QObject::connect(button, &QToolButton::clicked, button, [onRevert] {
        if (onRevert)
            onRevert();
    });
    return button;
}

} // namespace

// Stages are completed in pipeline order, so a count is enough to place each index. With 5 stages
// and 2 completed, indexes 0 and 1 are completed, 2 is current, 3 and 4 are pending. If the
// resolver reports no remaining stages, no index becomes current.
OrderProductionStageTimeline::StageState OrderProductionStageTimeline::stateAt(qsizetype index, const Order &order)
{
    const qsizetype completed = OrderProductionStageResolver::completedCount(order);
    if (index < completed)
        return StageState::completed;
    if (index == completed && OrderProductionStageResolver::hasRemainingStages(order))
        return StageState::current;
    return StageState::pending;
}

// True for an order with an active revision and no completed stage: revision 1 with a count of 0
// shows the hint, and it is gone once one stage is completed.
bool OrderProductionStageTimeline::showsResetHint(const Order &order)
{
    return order.activeRevisionNumber > 0 && OrderProductionStageResolver::completedCount(order) == 0;
}

OrderProductionStageTimeline::OrderProductionStageTimeline(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderProductionStageTimeline"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QStringList pipeline = OrderProductionStageResolver::pipeline(options.order);
    // Without stages the widget hides and stops here, so no hint or complete button is built, even
    // if nextStageLabel is set.
    if (pipeline.isEmpty()) {
        hide();
        return;
    }
    if (showsResetHint(options.order)) {
        QLabel *hint = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("order_revision_production_reset_hint")),
                                      theme.typography.step(4).withSize(12).withWeight(400));
        hint->setObjectName(QStringLiteral("orderStageResetHint"));
        hint->setWordWrap(true);
        hint->setContentsMargins(16, 12, 16, 4);
        VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
        column->addWidget(hint);
    }
    const qsizetype completed = OrderProductionStageResolver::completedCount(options.order);
    for (qsizetype i = 0; i < pipeline.size(); ++i) {
        if (i > 0)
            column->addWidget(new AppListDivider);
        const StageState state = stateAt(i, options.order);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("orderStageRow_%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 12, 12);
        line->setSpacing(12);
        auto *mark = new AppDuziva(markIcon(state), kMarkSize);
        mark->setObjectName(QStringLiteral("orderStageMark"));
        mark->setColor(markColor(state));
        line->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *label = makeVyrelLabel(OrderProductionStageResolver::labelAt(i, options.order),
                                       theme.typography.step(4).withSize(14).withWeight(state == StageState::current ? 700 : 500));
        label->setObjectName(QStringLiteral("orderStageLabel"));
        label->setWordWrap(true);
        VyrelThemeScope::colorLabel(label, state == StageState::pending ? &VyrelColorScheme::mutedForeground
                                                                        : &VyrelColorScheme::foreground);
        texts->addWidget(label);
        // The metadata list is matched to the stages by index and may be shorter than the
        // pipeline, so the bound is tested before at(). Entries for stages that aren't completed
        // are ignored, and empty ones add no line.
        if (state == StageState::completed && i < options.metadata.size() && !options.metadata.at(i).isEmpty()) {
            QLabel *meta = makeVyrelLabel(options.metadata.at(i), theme.typography.step(4).withSize(12).withWeight(400));
            meta->setObjectName(QStringLiteral("orderStageMetadata"));
            meta->setWordWrap(true);
            VyrelThemeScope::colorLabel(meta, &VyrelColorScheme::mutedForeground);
            texts->addWidget(meta);
        }
        line->addLayout(texts, 1);
        // Only the latest completed stage can be undone. With 3 completed that is row 2; with
        // none, the signed subtraction gives -1 and no row matches, so revert_ isn't assigned.
        if (options.canRevert && i == completed - 1) {
            revert_ = revertControl(options.busy, options.onRevert);
            line->addWidget(revert_, 0, Qt::AlignVCenter);
        }
        // rows_ and states_ are filled together, so one index refers to the same stage in both.
        rows_ << row;
        states_ << state;
        column->addWidget(row);
    }
    // The label alone decides whether the button appears; it isn't derived from the row states, so
    // the caller has to keep it in step with the order.
    if (options.nextStageLabel) {
        column->addWidget(new AppListDivider);
        auto *area = new QWidget;
        auto *areaColumn = new QVBoxLayout(area);
        areaColumn->setContentsMargins(16, 12, 16, 14);
        areaColumn->setSpacing(8);
        QLabel *caption = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("order_complete_stage_title")),
                                         theme.typography.step(4).withSize(12).withWeight(500));
        caption->setObjectName(QStringLiteral("orderCompleteStageCaption"));
        VyrelThemeScope::colorLabel(caption, &VyrelColorScheme::mutedForeground);
        areaColumn->addWidget(caption);
        // Copying just the callback keeps the lambda independent of options, which is destroyed
        // when the constructor ends.
        const auto onComplete = options.onComplete;
        auto *button = new AppLoadingPrimaryButton(options.busy, [onComplete] {
            if (onComplete)
                onComplete();
        }, *options.nextStageLabel);
        button->setObjectName(QStringLiteral("orderCompleteStageButton"));
        button->setExpanded(true);
        // Besides showing the loading form, the button is disabled while busy, so a stage can't be
        // completed twice by repeated presses.
        button->setEnabled(!options.busy);
        complete_ = button;
        areaColumn->addWidget(button);
        column->addWidget(area);
    }
}

} // namespace features::orders
