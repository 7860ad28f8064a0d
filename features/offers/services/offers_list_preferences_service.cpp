#include "features/offers/services/offers_list_preferences_service.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "core/utils/type_name.h"

#include <QDebug>

#include <exception>
#include <typeinfo>

namespace features::offers {

namespace {

// An error has no call stack to print here; its C++ type is what tells a log reader where it
// came from (the preference store's own exception, a JSON or a system error).
QString originOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QStringLiteral("Thrown as ") + readableTypeName(typeid(e));
    } catch (...) {
        return QStringLiteral("Thrown as a value that is not a std::exception");
    }
}

void logFailure(const QString &prefix, std::exception_ptr error)
{
    qDebug().noquote() << prefix + describeError(error);
    qDebug().noquote() << originOf(error);
}

} // namespace

OffersListPreferencesService &OffersListPreferencesService::instance()
{
    static OffersListPreferencesService service;
    return service;
}

QCoro::Task<std::optional<OfferListPeriodFilter>> OffersListPreferencesService::loadPeriodFilter()
{
    try {
        co_return OfferListPeriodFilterStorage::fromStorageValue(
            LocalPreferences::instance().getString(QString::fromLatin1(kPeriodFilterKey)));
    } catch (...) {
        logFailure(QStringLiteral("Offers list filter load error: "), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> OffersListPreferencesService::savePeriodFilter(OfferListPeriodFilter filter)
{
    try {
        LocalPreferences::instance().setString(QString::fromLatin1(kPeriodFilterKey),
                                               OfferListPeriodFilterStorage::storageValue(filter));
    } catch (...) {
        logFailure(QStringLiteral("Offers list filter save error: "), std::current_exception());
    }
    co_return;
}

} // namespace features::offers
