#include "features/offers/services/firestore_offer_archive_email_config_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "features/offers/functions/offer_archive_email_functions.h"

namespace features::offers {

namespace {

std::optional<cloud::DocumentReference> activeTenantDocument()
{
    const std::optional<core::FirestorePathResolver> resolver = core::FirestoreScope::tryActive();
    if (!resolver)
        return std::nullopt;
    return resolver->offerArchiveEmailConfigDocument();
}

QCoro::Task<cloud::MapValue> callBackEnd(QString name, cloud::MapValue data)
{
    const cloud::FunctionCall callable = core::FirebaseService::instance().functions().callable(name);
    auto calling = callable.call(std::move(data));
    co_return co_await calling;
}

bool boolOf(const cloud::MapValue &answer, const char *key)
{
    const auto it = answer.find(QString::fromLatin1(key));
    return it != answer.end() && it->second.isBoolean() && it->second.toBool();
}

} // namespace

FirestoreOfferArchiveEmailConfigService::FirestoreOfferArchiveEmailConfigService()
    : documentSource_(&activeTenantDocument)
{
}

FirestoreOfferArchiveEmailConfigService::FirestoreOfferArchiveEmailConfigService(DocumentSource documentSource)
    : documentSource_(std::move(documentSource))
{
}

QCoro::Task<std::optional<OfferArchiveEmailConfig>> FirestoreOfferArchiveEmailConfigService::fetchReadable() const
{
    co_await core::FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return std::nullopt;
    auto reading = core::AppClock::instance().withTimeout(document->get(), kFetchTimeout);
    const cloud::DocumentSnapshot snapshot = co_await reading;
    if (!snapshot.exists() || snapshot.data().empty())
        co_return std::nullopt;
    OfferArchiveEmailConfig config = OfferArchiveEmailConfig::fromFirestore(snapshot.data());
    // Whatever an old document still holds, a client never carries a password it did not type,
    // and only the back end says whether one is set.
    config.smtpPassword.clear();
    config.smtpPasswordSet = false;
    co_return config;
}

QCoro::Task<std::optional<OfferArchiveEmailConfig>> FirestoreOfferArchiveEmailConfigService::fetch() const
{
    auto reading = fetchReadable();
    std::optional<OfferArchiveEmailConfig> config = co_await reading;
    if (!config)
        co_return std::nullopt;
    auto asking = callBackEnd(OfferArchiveEmailFunctions::kGetOfferArchiveSmtpPasswordState, {});
    const cloud::MapValue answer = co_await asking;
    config->smtpPasswordSet = boolOf(answer, "passwordSet");
    co_return config;
}

QCoro::Task<void> FirestoreOfferArchiveEmailConfigService::save(OfferArchiveEmailConfig config) const
{
    co_await core::FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return;
    // The password first: a refused one leaves the settings as they were.
    if (!config.smtpPassword.isEmpty()) {
        auto storing = callBackEnd(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword,
                                   {{QStringLiteral("password"), config.smtpPassword}});
        co_await storing;
    }
    cloud::MapValue data = config.toFirestore();
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    auto writing = document->set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

} // namespace features::offers
