#include "features/offers/services/firestore_offer_company_profile_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"

namespace features::offers {

namespace {

std::optional<cloud::DocumentReference> activeTenantDocument()
{
    const std::optional<core::FirestorePathResolver> resolver = core::FirestoreScope::tryActive();
    if (!resolver)
        return std::nullopt;
    return resolver->offerCompanyProfileDocument();
}

} // namespace

FirestoreOfferCompanyProfileService::FirestoreOfferCompanyProfileService()
    : documentSource_(&activeTenantDocument)
{
}

FirestoreOfferCompanyProfileService::FirestoreOfferCompanyProfileService(DocumentSource documentSource)
    : documentSource_(std::move(documentSource))
{
}

QCoro::Task<std::optional<OfferCompanyProfile>> FirestoreOfferCompanyProfileService::fetch() const
{
    co_await core::FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return std::nullopt;
    auto reading = document->get();
    const cloud::DocumentSnapshot snapshot = co_await reading;
    if (!snapshot.exists() || snapshot.data().empty())
        co_return std::nullopt;
    co_return OfferCompanyProfile::fromFirestore(snapshot.data());
}

QCoro::Task<void> FirestoreOfferCompanyProfileService::save(OfferCompanyProfile profile) const
{
    co_await core::FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return;
    cloud::MapValue data = profile.toFirestore();
    // A merge keeps what this record does not write, so a logo removed on the settings page must
    // be deleted explicitly or it would come back in every later document.
    for (const QString &key : {QStringLiteral("leftLogoBase64"), QStringLiteral("rightLogoBase64")}) {
        if (!data.count(key))
            data.insert_or_assign(key, cloud::FieldValue::deleteField());
    }
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    auto writing = document->set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

} // namespace features::offers
