#include "features/offers/services/firestore_offer_archive_email_config_service.h"
#include "features/features_namespace.h"

#include "cloud/firestore/field_value.h"
#include "cloud/firestore/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/app_clock.h"
#include "features/offers/services/offer_archive_email_callables.h"

namespace features::offers {

namespace {

std::optional<cloud::DocumentReference> activeTenantDocument()
{
    const std::optional<core::FirestorePathResolver> resolver = core::FirestoreScope::tryActive();
    if (!resolver)
        return std::nullopt;
    return resolver->offerArchiveEmailConfigDocument();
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

QCoro::Task<std::optional<OfferArchiveEmailConfig>> FirestoreOfferArchiveEmailConfigService::fetch() const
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
    // Whatever a document holds, a client never carries a password it did not type.
    config.smtpPassword.clear();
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
        auto storing = OfferArchiveEmailCallables::call(OfferArchiveEmailCallables::setSmtpPasswordName(),
                                                        {{QStringLiteral("password"), config.smtpPassword}});
        co_await storing;
    }
    cloud::MapValue data = config.toFirestore();
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    auto writing = document->set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

} // namespace features::offers
