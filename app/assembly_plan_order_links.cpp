/*
 * Passes the orders feature a way to open the assembly plan's date picker, and the plan's order
 * badges a factory for the orders list's volume badge. install() only hands over callbacks: a
 * picker or badge comes into being when one of them is called.
 */
#include "app/app_namespace.h"
#include "app/assembly_plan_order_links.h"

#include "cloud/documents/timestamp.h"
#include "features/assembly_plan/widgets/assembly_plan_order_badges.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/detail/widgets/order_assembly_date_picker.h"
#include "features/orders/list/widgets/order_list_volume_badge.h"

namespace app {

void AssemblyPlanOrderLinks::install()
{
    using features::orders::AssemblyPlanDateCodec;
    features::orders::setOrderAssemblyDatePicker(
        [](QWidget *context, QString title, QDate initial) -> QCoro::Task<std::optional<QDate>> {
            // The order screens hand over the plan day itself; the picker wants an instant of it.
            const QDateTime instant =
                initial.isValid()
                    ? AssemblyPlanDateCodec::storageUtcFromDateKey(AssemblyPlanDateCodec::dateKeyFromCalendarDate(initial)).toDateTime()
                    : QDateTime::currentDateTimeUtc();
            // With an invalid initial day the picker opens at the current UTC time. The task is
            // named before it is awaited, and the result stays std::nullopt when the picker
            // returns no day.
            QCoro::Task<std::optional<QDate>> asking = features::assembly_plan::showAssemblyVyrelDatePicker(context, instant, title);
            std::optional<QDate> chosen = co_await std::move(asking);
            co_return chosen;
        });
    features::assembly_plan::AssemblyPlanOrderBadges::Factories badges;
    badges.volume = [](const QString &volumeText) -> QWidget * { return new features::orders::OrderListVolumeBadge(volumeText); };
    features::assembly_plan::AssemblyPlanOrderBadges::install(std::move(badges));
}

} // namespace app
