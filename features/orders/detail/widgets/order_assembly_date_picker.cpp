/*
 * Asks for one day, through the installed picker if there is one and otherwise through a calendar
 * in an adaptive sheet. The calendar body closes its own route with the pressed date as the
 * route's result, and the waiting coroutine turns that result back into a date or none. The date
 * range is applied to the calendar path; an installed picker's answer is returned as it comes.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_assembly_date_picker.h"

#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCalendarWidget>
#include <QCoroFuture>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// Has to be shown inside a navigator route, because its answer travels as the result of popping
// the route it sits in.
class OrderAssemblyDatePickerBody : public QWidget {
public:
    OrderAssemblyDatePickerBody(const QString &title, const QDate &initial)
    {
        setObjectName(QStringLiteral("orderAssemblyDatePicker"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        QLabel *heading = makeVyrelLabel(title, theme.typography.step(4).withSize(17).withWeight(600));
        heading->setObjectName(QStringLiteral("orderAssemblyDatePickerTitle"));
        heading->setWordWrap(true);
        VyrelThemeScope::colorLabel(heading, &VyrelColorScheme::foreground);
        column->addWidget(heading);
        auto *calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("orderAssemblyDateCalendar"));
        calendar->setLocale(QLocale(AppSettings::instance().locale()));
        // Set after the locale, because a locale change makes Qt take the first day of the week
        // from the locale again.
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setDateRange(kOrderAssemblyDatePickerFirst, kOrderAssemblyDatePickerLast);
        // An invalid plan day, as for an order without a date, opens the calendar on today.
        calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
        calendar->setMinimumHeight(260);
        // A mouse click on a day arrives as clicked, the Enter key as activated; both close the
        // sheet with that date.
        connect(calendar, &QCalendarWidget::clicked, this,
                [this](const QDate &date) { AppNavigator::popRouteOf(this, QVariant::fromValue(date)); });
        connect(calendar, &QCalendarWidget::activated, this,
                [this](const QDate &date) { AppNavigator::popRouteOf(this, QVariant::fromValue(date)); });
        column->addWidget(calendar);
        // Pops without a value, which the waiting coroutine reads as none.
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                              LabelTranslation::translate(QStringLiteral("cancel")), std::nullopt,
                                              false, true, 44);
        cancel->setObjectName(QStringLiteral("orderAssemblyDatePickerCancel"));
        column->addWidget(cancel);
    }
};

// Empty until a picker is installed, and an empty function is what selects the plain calendar.
OrderAssemblyDatePicker &installedPicker()
{
    static OrderAssemblyDatePicker picker;
    return picker;
}

} // namespace

void setOrderAssemblyDatePicker(OrderAssemblyDatePicker picker) { installedPicker() = std::move(picker); }

QCoro::Task<std::optional<QDate>> showOrderAssemblyDatePicker(QWidget *context, QString title, QDate initial)
{
    // The copy lives in the coroutine frame for the whole wait. If another picker is installed
    // meanwhile, the running one keeps its captures; a reference to the installed function would
    // lose them.
    if (const OrderAssemblyDatePicker picker = installedPicker()) {
        QCoro::Task<std::optional<QDate>> asking = picker(context, title, initial);
        const std::optional<QDate> chosen = co_await std::move(asking);
        co_return chosen;
    }
    // The builder captures the title and day by value, so it does not depend on this frame's
    // variables.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [title, initial](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrderAssemblyDatePickerBody(title, initial);
        return appShrinkWrappedSheetBody(body, appAdaptiveSheetBodyOptions(sheetContext, AppAdaptiveVyrelSheet::isSideSheet(sheetContext),
                                                                           560, QStringLiteral("orderAssemblyDatePickerScroll")));
    });
    const QVariant result = co_await closed;
    // Compares the exact type, because toDate() would also convert a text or a date with time. A
    // sheet closed without a value fails here too.
    if (result.metaType() != QMetaType::fromType<QDate>())
        co_return std::nullopt;
    const QDate date = result.toDate();
    // Both ends are included: 2000-01-01 and 2100-12-31 pass, while 1999-12-31 and 2101-01-01 give
    // none.
    if (!date.isValid() || date < kOrderAssemblyDatePickerFirst || date > kOrderAssemblyDatePickerLast)
        co_return std::nullopt;
    co_return date;
}

} // namespace features::orders
