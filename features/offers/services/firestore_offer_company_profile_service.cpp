#include "features/offers/services/firestore_offer_company_profile_service.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"

namespace features::offers {

FirestoreOfferCompanyProfileService::FirestoreOfferCompanyProfileService()
    : document_(&core::FirestorePathResolver::offerCompanyProfileDocument)
{
}

FirestoreOfferCompanyProfileService::FirestoreOfferCompanyProfileService(DocumentSource documentSource)
    : document_(std::move(documentSource))
{
}

QCoro::Task<std::optional<OfferCompanyProfile>> FirestoreOfferCompanyProfileService::fetch() const
{
    auto fetching = document_.fetch();
    co_return co_await fetching;
}

QCoro::Task<void> FirestoreOfferCompanyProfileService::save(OfferCompanyProfile profile) const
{
    cloud::MapValue data = profile.toFirestore();
    // A merge keeps what this record does not write, so a logo removed on the settings page must
    // be deleted explicitly or it would come back in every later document.
    for (const QString &key : {QStringLiteral("leftLogoBase64"), QStringLiteral("rightLogoBase64")}) {
        if (!data.count(key))
            data.insert_or_assign(key, cloud::FieldValue::deleteField());
    }
    auto saving = document_.save(std::move(data));
    co_await saving;
}

} // namespace features::offers
