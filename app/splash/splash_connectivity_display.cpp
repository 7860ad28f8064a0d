/*
 * Turns a failed connectivity check into what the splash shows and does. noticeKeyFor picks a
 * translation key, falling back on messageKeyFor, and noticeText makes the text from it;
 * retriesOnItsOwn decides about another attempt. No state is kept between the calls.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_connectivity_display.h"

#include "core/localization/label_translation.h"

namespace app {

std::optional<QString> SplashConnectivityDisplay::messageKeyFor(const ConnectivityCheckResult &result)
{
    const std::optional<ConnectivityFailureReason> reason = result.failureReason();
    if (!reason)
        return std::nullopt;
    switch (*reason) {
    case ConnectivityFailureReason::noDeviceNetwork:
        return QStringLiteral("splash_connectivity_no_network_message");
    case ConnectivityFailureReason::noInternetReachability:
        return QStringLiteral("splash_connectivity_no_internet_message");
    case ConnectivityFailureReason::firebaseUnreachable:
        return QStringLiteral("splash_connectivity_database_unreachable_message");
    case ConnectivityFailureReason::exchangeRatesUnavailable:
        return QStringLiteral("connectivity_exchange_rates_message");
    }
    // Reached only for a value outside the four listed; without a default case the compiler can
    // warn when a new reason lacks a message.
    return std::nullopt;
}

std::optional<QString> SplashConnectivityDisplay::noticeKeyFor(const ConnectivityCheckResult &result,
                                                               const QString &serverAddress)
{
    // An empty optional never equals a reason, so a result without a failure goes on to
    // messageKeyFor and gives std::nullopt.
    if (result.failureReason() == ConnectivityFailureReason::firebaseUnreachable && !serverAddress.isEmpty())
        return QStringLiteral("connectivity_server_unreachable_message");
    return messageKeyFor(result);
}

QString SplashConnectivityDisplay::noticeText(const QString &key, const QString &serverAddress, const QString &languageCode)
{
    const QString text = languageCode.isEmpty() ? LabelTranslation::translate(key) : LabelTranslation::translate(key, languageCode);
    // A text without {server} comes back unchanged.
    return QString(text).replace(QLatin1String("{server}"), serverAddress);
}

bool SplashConnectivityDisplay::retriesOnItsOwn(const ConnectivityCheckResult &result, const QString &serverAddress)
{
    // Same condition as in noticeKeyFor: the failure whose notice names the server is the one not
    // retried, so change both together.
    if (result.failureReason() == ConnectivityFailureReason::firebaseUnreachable && !serverAddress.isEmpty())
        return false;
    return result.isTransientStartupFailure();
}

} // namespace app
