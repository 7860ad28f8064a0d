/*
 * Lets the user pick one calendar day in a sheet. The sheet widget moves the starting day into the
 * allowed bounds and holds the chosen day, while the calendar only asks for a change, which the
 * sheet answers by storing the day and handing it back as the selection. Confirm closes the route
 * with that day as its result and cancel closes it without one. The coroutine waits for the route
 * to close and turns its result into an optional day.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"

#include "cloud/documents/timestamp.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/utils/assembly_plan_constants.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"
#include "features/assembly_plan/widgets/assembly_vyrel_sheet_scaffold.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "ui/navigation/app_navigator.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace features::assembly_plan {

using orders::AssemblyPlanDateCodec;

// The instant goes to a date key and back, so the codec alone decides which day it belongs to.
// Start day, bounds and today all pass through here and can then be compared as plain dates.
QDate assemblyVyrelUtcDay(const QDateTime &instant)
{
    return AssemblyPlanDateCodec::calendarDateFromDateKey(
        AssemblyPlanDateCodec::dateKeyFromUtc(cloud::Timestamp::fromDateTime(instant)));
}

AssemblyVyrelDatePickerSheet::AssemblyVyrelDatePickerSheet(const QString &title, const QDateTime &initial,
                                                           const QDateTime &firstDate, const QDateTime &lastDate,
                                                           const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , selected_(assemblyVyrelUtcDay(initial))
{
    setObjectName(QStringLiteral("assemblyVyrelDatePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QDate first = assemblyVyrelUtcDay(firstDate);
    const QDate last = assemblyVyrelUtcDay(lastDate);
    // Must come before the calendar is built, which takes this day both as its selection and as
    // the month to open. A start outside the bounds moves to the nearer bound; std::clamp needs
    // first not to be after last.
    selected_ = std::clamp(selected_, first, last);
    calendar_ = new AssemblyVyrelMonthCalendar(AssemblyVyrelMonthCalendar::Mode::single, first, last,
                                               assemblyVyrelUtcDay(now), {selected_}, selected_);
    connect(calendar_, &AssemblyVyrelMonthCalendar::selectionRequested, this, [this](const QList<QDate> &days) {
        // Asking for no day leaves the chosen one.
        if (days.isEmpty())
            return;
        selected_ = days.first();
        // The calendar does not change its own selection, so without this call the old day would
        // stay marked.
        calendar_->setSelectedDays({selected_});
    });
    // The result has to be a QDate inside the QVariant, because the waiting coroutine checks for
    // exactly that type.
    auto *confirm = new AppPrimaryButton([this] { AppNavigator::popRouteOf(this, QVariant::fromValue(selected_)); },
                                         LabelTranslation::translateTitleCase(QStringLiteral("confirm")));
    confirm->setObjectName(QStringLiteral("assemblyVyrelDatePickerConfirm"));
    auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                          LabelTranslation::translateTitleCase(QStringLiteral("cancel")), std::nullopt, false,
                                          true, 44);
    cancel->setObjectName(QStringLiteral("assemblyVyrelDatePickerCancel"));
    column->addWidget(new AssemblyVyrelSheetScaffold(title, calendar_, {confirm, cancel}));
}

QCoro::Task<std::optional<QDate>> showAssemblyVyrelDatePicker(QWidget *context, QDateTime initial, QString title)
{
    // Read once, so that the fallback start day and the day marked as today come from the same
    // instant.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [title, initial, now](QWidget *sheetContext) -> QWidget * {
        auto *sheet = new AssemblyVyrelDatePickerSheet(title, initial.isValid() ? initial : now,
                                                       AssemblyPlanConstants::vyrelDatePickerFirstDate(),
                                                       AssemblyPlanConstants::vyrelDatePickerLastDate(), now);
        return AssemblyVyrelSheetScaffold::inSheet(sheetContext, sheet, QStringLiteral("assemblyVyrelDatePickerScroll"));
    });
    const QVariant result = co_await closed;
    // Cancel pops without a value, so the type does not match and the caller gets no day.
    if (result.metaType() != QMetaType::fromType<QDate>())
        co_return std::nullopt;
    co_return result.toDate();
}

} // namespace features::assembly_plan
