/*
 * Calls the back end's test message function with the language and turns the answer map into a
 * typed result.
 */
#include "features/features_namespace.h"
#include "features/settings/services/offer_archive_test_email_service.h"

#include "cloud/functions/firebase_functions.h"
#include "core/firebase/firebase_service.h"
#include "core/services/firebase_connectivity_guard.h"
#include "features/offers/functions/offer_archive_email_functions.h"

namespace features::settings {

namespace {

// A missing key gives a default Value instead of failing, so an answer without certificateAccepted
// can still be read.
cloud::Value field(const cloud::MapValue &map, const QString &key)
{
    const auto found = map.find(key);
    return found == map.end() ? cloud::Value() : found->second;
}

} // namespace

QCoro::Task<OfferArchiveTestEmailResult> OfferArchiveTestEmailService::send(QString language) const
{
    // Access is checked before the call is built; if the check throws, no message is requested.
    // Exceptions from here or from the call are not caught and reach the caller.
    QCoro::Task<void> access = FirebaseConnectivityGuard::requireAccess();
    co_await std::move(access);
    const cloud::HttpsCallable callable =
        FirebaseService::instance().functions().httpsCallable(offers::OfferArchiveEmailFunctions::kSendOfferArchiveTestEmail);
    QCoro::Task<cloud::MapValue> call = callable.call({{QStringLiteral("language"), language}});
    const cloud::MapValue answer = co_await std::move(call);
    OfferArchiveTestEmailResult result;
    result.ok = field(answer, QStringLiteral("ok")).toBool();
    result.serverAnswer = field(answer, QStringLiteral("serverAnswer")).toString();
    result.certificateAccepted = field(answer, QStringLiteral("certificateAccepted")).toBool();
    co_return result;
}

} // namespace features::settings
