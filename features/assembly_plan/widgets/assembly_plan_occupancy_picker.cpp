/*
 * Lets the user choose a set of days in a month grid and returns them as sorted date keys. The
 * sheet owns the selection: the calendar asks for a change, the sheet passes the old and the
 * requested keys through the shared clamp rule, then hands the accepted days back to the calendar
 * and updates the count and the confirm button. Confirming closes the route with the keys, and the
 * coroutine that opened the sheet tells that answer from a cancel by its type.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_occupancy_picker.h"

#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/utils/assembly_plan_constants.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"
#include "features/assembly_plan/widgets/assembly_vyrel_sheet_scaffold.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace features::assembly_plan {

using orders::AssemblyPlanDateCodec;
using orders::OrderAssemblyOccupancy;

namespace {

// Sorts the keys as text after the conversion, so the result does not depend on the order in which
// the days come in.
QStringList keysOf(const QList<QDate> &days)
{
    QStringList keys;
    for (const QDate &day : days)
        keys << AssemblyPlanDateCodec::dateKeyFromCalendarDate(day);
    keys.sort();
    return keys;
}

QLabel *mutedLabel(const QString &objectName)
{
    QLabel *label = makeVyrelLabel(QString(), VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(400));
    label->setObjectName(objectName);
    label->setWordWrap(true);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

AssemblyPlanOccupancyPickerSheet::AssemblyPlanOccupancyPickerSheet(const QString &title, const QStringList &initialKeys,
                                                                   const QDateTime &now, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanOccupancyPicker"));
    for (const QString &key : initialKeys)
        selected_ << AssemblyPlanDateCodec::calendarDateFromDateKey(key);
    // unique drops only neighbouring duplicates, so the days must be sorted first. Without this a
    // key given twice would count twice against the limit and in the shown number.
    std::sort(selected_.begin(), selected_.end());
    selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *hint = mutedLabel(QStringLiteral("assemblyPlanOccupancyHint"));
    hint->setText(LabelTranslation::translate(QStringLiteral("assembly_plan_spread_days_hint"))
                      .replace(QStringLiteral("{max}"), QString::number(OrderAssemblyOccupancy::kMaxPickerDays)));
    column->addWidget(hint);
    column->addSpacing(12);
    count_ = makeVyrelLabel(QString(), VyrelThemeScope::current().typography.step(4).withSize(14).withWeight(600));
    count_->setObjectName(QStringLiteral("assemblyPlanOccupancyCount"));
    VyrelThemeScope::colorLabel(count_, &VyrelColorScheme::foreground);
    column->addWidget(count_);
    column->addSpacing(12);
    const QDate today = assemblyVyrelUtcDay(now);
    // The selection is sorted by now, so first() is the earliest chosen day; with nothing chosen
    // the calendar gets today instead.
    calendar_ = new AssemblyVyrelMonthCalendar(
        AssemblyVyrelMonthCalendar::Mode::multiple, assemblyVyrelUtcDay(AssemblyPlanConstants::vyrelDatePickerFirstDate()),
        assemblyVyrelUtcDay(AssemblyPlanConstants::vyrelDatePickerLastDate()), today, selected_,
        selected_.isEmpty() ? today : selected_.first());
    // Decides whether a tap on a day may go through. A chosen day can be dropped only while
    // another one remains, and a new day can be added only below the limit: with one day chosen,
    // tapping it again is refused, and with the limit reached, every day not yet chosen is
    // refused.
    calendar_->setToggleRule([this](QDate, bool selected) {
        return selected ? selected_.size() > 1 : selected_.size() < OrderAssemblyOccupancy::kMaxPickerDays;
    });
    connect(calendar_, &AssemblyVyrelMonthCalendar::selectionRequested, this, &AssemblyPlanOccupancyPickerSheet::choose);
    column->addWidget(calendar_);

    // The keys are read at the moment of the click, so they reflect the latest selection and not
    // the one the sheet opened with.
    confirm_ = new AppPrimaryButton([this] { AppNavigator::popRouteOf(this, selectedKeys()); },
                                    LabelTranslation::translateTitleCase(QStringLiteral("confirm")));
    confirm_->setObjectName(QStringLiteral("assemblyPlanOccupancyConfirm"));
    auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                          LabelTranslation::translateTitleCase(QStringLiteral("cancel")), std::nullopt, false,
                                          true, 44);
    cancel->setObjectName(QStringLiteral("assemblyPlanOccupancyCancel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AssemblyVyrelSheetScaffold(title, body, {confirm_, cancel}));
    // Has to come last, as it writes to both the count label and the confirm button.
    refresh();
}

QStringList AssemblyPlanOccupancyPickerSheet::selectedKeys() const { return keysOf(selected_); }

// Takes the full set of days the calendar asks for, not just the day that was tapped. The old and
// new sets are compared as keys, and selected_ is rebuilt from whatever the clamp returns.
void AssemblyPlanOccupancyPickerSheet::choose(const QList<QDate> &days)
{
    // Outside one to fourteen days the selection stays as it was.
    const QStringList kept = OrderAssemblyOccupancy::clampPickerKeys(selectedKeys(), keysOf(days));
    selected_.clear();
    for (const QString &key : kept)
        selected_ << AssemblyPlanDateCodec::calendarDateFromDateKey(key);
    // Handed back even when the old days were kept, so that the grid and selected_ agree after a
    // refused change.
    calendar_->setSelectedDays(selected_);
    refresh();
}

void AssemblyPlanOccupancyPickerSheet::refresh()
{
    count_->setText(LabelTranslation::translate(QStringLiteral("assembly_plan_spread_days_count"))
                        .replace(QStringLiteral("{count}"), QString::number(selected_.size())));
    // An empty selection is possible only when the sheet opens without initial keys; confirming
    // then waits for the first day.
    confirm_->setEnabled(!selected_.isEmpty());
}

QCoro::Task<std::optional<QStringList>> showAssemblyPlanOccupancyPicker(QWidget *context, QStringList initialKeys,
                                                                         QString title)
{
    // Read once before the sheet opens, so today is fixed in UTC however often or late the builder
    // runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [title, initialKeys, now](QWidget *sheetContext) -> QWidget * {
        return AssemblyVyrelSheetScaffold::inSheet(sheetContext, new AssemblyPlanOccupancyPickerSheet(title, initialKeys, now),
                                                   QStringLiteral("assemblyPlanOccupancyPickerScroll"));
    });
    const QVariant result = co_await closed;
    // An empty variant would convert to an empty list and look like an answer with no days, so the
    // type decides whether there was an answer at all.
    if (result.metaType() != QMetaType::fromType<QStringList>())
        co_return std::nullopt;
    co_return result.toStringList();
}

} // namespace features::assembly_plan
