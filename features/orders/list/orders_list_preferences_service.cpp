/*
 * Keeps the orders list's status filter in the device's local preferences under a single key,
 * converting the selection to a storage value on save and back on load. An exception from the
 * store or the conversion is caught in the coroutine and becomes two debug log lines: what went
 * wrong, then the type that was thrown.
 */
#include "features/orders/list/orders_list_preferences_service.h"

#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "core/utils/type_name.h"

#include <QDebug>

#include <exception>
#include <typeinfo>

namespace features::orders {

namespace {

// An error has no call stack to print here; its C++ type tells a log reader where it came from.
QString ordersFilterErrorOrigin(std::exception_ptr error)
{
    try {
        // An exception_ptr gives no access to its object, so the error is thrown again here to be
        // caught by reference; typeid then yields the thrown class, such as std::runtime_error,
        // and not the base class.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QStringLiteral("Thrown as ") + readableTypeName(typeid(e));
    } catch (...) {
        return QStringLiteral("Thrown as a value that is not a std::exception");
    }
}

void logOrdersFilterFailure(const QString &prefix, std::exception_ptr error)
{
    qDebug().noquote() << prefix + describeError(error);
    qDebug().noquote() << ordersFilterErrorOrigin(error);
}

QString statusFilterKey()
{
    return QString::fromLatin1(OrderListStatusFilterSelectionStorage::kPreferenceKey);
}

} // namespace

OrdersListPreferencesService &OrdersListPreferencesService::instance()
{
    static OrdersListPreferencesService service;
    return service;
}

QCoro::Task<std::optional<OrderListStatusFilterSelection>> OrdersListPreferencesService::loadStatusFilterSelection()
{
    try {
        co_return OrderListStatusFilterSelectionStorage::fromStorageValue(LocalPreferences::instance().getString(statusFilterKey()));
    } catch (...) {
        logOrdersFilterFailure(QStringLiteral("Orders list filter load error: "), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> OrdersListPreferencesService::saveStatusFilterSelection(OrderListStatusFilterSelection selection)
{
    try {
        LocalPreferences::instance().setString(statusFilterKey(), OrderListStatusFilterSelectionStorage::storageValue(selection));
    } catch (...) {
        logOrdersFilterFailure(QStringLiteral("Orders list filter save error: "), std::current_exception());
    }
    // Nothing is awaited above, so this statement is what makes the function a coroutine.
    co_return;
}

} // namespace features::orders
