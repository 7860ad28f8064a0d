/*
 * Describes the shape and size of each field in four kinds of client-written documents and hands
 * these tables to the access rules. The tables are assembled from a few shared shapes, so a limit
 * changed in one of those reaches each table that uses it. They bound fields one at a time;
 * whether the values agree with each other, such as a price with its VAT, is not decided here.
 * Nothing takes effect until registerIn() attaches the tables to their document paths.
 */
#include "features/offers/backend/offer_field_schemas.h"

#include "features/offers/domain/offer_company_profile.h"

namespace features::offers {

namespace {

using cloud::FieldSchema;
using cloud::FieldShape;

// Base64 writes every 3 bytes as 4 characters. The division rounds down, and the added 4 makes
// room for a last, partly filled group: 10 bytes give 10 / 3 * 4 + 4 = 16, exactly what they need,
// while 9 bytes need 12 and are also allowed 16.
constexpr int kMaxLogoBase64Length = int(OfferCompanyProfile::kMaxLogoBytes / 3 * 4 + 4);

// The tables below are built by free functions, which cannot see the class's static methods
// unqualified. These pointers let them call the shared shapes by their short names.
constexpr auto shortText = &OfferFieldSchemas::shortText;
constexpr auto longText = &OfferFieldSchemas::longText;
constexpr auto code = &OfferFieldSchemas::code;

// The offer as Offer::toFirestore writes it, the legacy size in metres included.
FieldSchema offer()
{
    const FieldShape instant = OfferFieldSchemas::instant();
    // Starts from the shared tank fields and adds the offer's own, so a change to tank() changes
    // what an offer may hold. A field newly written by clients needs an entry here as well.
    return OfferFieldSchemas::tank().with({
        {"id", FieldShape::id()},
        {"offerNumber", code()},
        {"customerTitle", shortText()},
        {"city", shortText()},
        {"contactName", shortText()},
        {"contactPhone", shortText()},
        {"currency", FieldShape::text(16)},
        {"isVatFree", FieldShape::flag()},
        {"priceExclVat", FieldShape::number()},
        {"priceInclVat", FieldShape::number()},
        {"date", instant},
        {"length", FieldShape::number()},
        {"width", FieldShape::number()},
        {"height", FieldShape::number()},
        {"volume", FieldShape::number()},
        {"material", shortText()},
        {"thicknessSnapshot", OfferFieldSchemas::thicknessSnapshot()},
        {"createdByUserId", FieldShape::id()},
        {"quantity", FieldShape::whole(0, 1'000'000)},
        {"isShippingExcluded", FieldShape::flag()},
        {"isAssemblyExcluded", FieldShape::flag()},
        {"specialNotes", longText()},
        {"paymentType", shortText()},
        {"paymentTypeAdjustmentPercent", FieldShape::number()},
        {"exchangeRate", FieldShape::number()},
        {"discountPercent", FieldShape::number()},
        {"discountAmountInclVat", FieldShape::number()},
        {"additionalMarginPercent", FieldShape::number()},
        {"additionalAmountInclVat", FieldShape::number()},
        {"isRevision", FieldShape::flag()},
        // The back end's mark of an order made from the offer; the rules keep clients off it.
        {"hasActiveOrder", FieldShape::flag()},
        {"revisionNumber", FieldShape::whole(0, 1'000'000)},
        {"rootOfferId", FieldShape::id()},
        {"parentOfferId", FieldShape::id()},
        {"linkedOrderId", FieldShape::id()},
        {"revisionOperationalCostInclVat", FieldShape::number()},
        {"revisionOperationalCostBearer", code()},
        {"visibleToUserIds", FieldShape::list(FieldShape::id(), 500)},
        {"lastEditedAt", instant},
        {"lastEditedByUserId", FieldShape::id()},
        {"lastEditReason", longText()},
        {"archiveEmailSentAt", instant},
    });
}

// The status is bounded only as a short code. Neither its known values nor which of the completed
// and rejected fields belong with it can be read from these shapes.
FieldSchema discountRequest()
{
    const FieldShape instant = OfferFieldSchemas::instant();
    return {
        {"id", FieldShape::id()},
        {"offerId", FieldShape::id()},
        {"offerNumber", code()},
        {"customerTitle", shortText()},
        {"requestedByUserId", FieldShape::id()},
        {"assignedManagerUserId", FieldShape::id()},
        {"reason", longText()},
        {"status", code()},
        {"requestedAt", instant},
        {"completedAt", instant},
        {"completedByUserId", FieldShape::id()},
        {"rejectedAt", instant},
        {"rejectedByUserId", FieldShape::id()},
        {"rejectionReason", longText()},
        {"requestedFromExistingOfferDetail", FieldShape::flag()},
        {"schemaVersion", FieldShape::whole(0, 1000)},
    };
}

FieldSchema companyProfile()
{
    const FieldShape logo = FieldShape::text(kMaxLogoBase64Length);
    // The type is spelled out because withMaxBytes() is called on the result, and a bare braced
    // list has no methods. Base64 takes one byte a character, so the two logo limits are added to
    // the default size, which is left for the other fields. Widening to qint64 comes before the
    // doubling, so the product is not worked out in int.
    return FieldSchema{
        {"companyName", shortText()},
        {"address", shortText()},
        {"phone", shortText()},
        {"contactLine", shortText()},
        {"taxOfficeInfo", shortText()},
        {"jurisdictionCity", shortText()},
        {"leftLogoBase64", logo},
        {"rightLogoBase64", logo},
        {"updatedAt", FieldShape::time()},
    }
        // Two logos; the store's own bound on a document decides how large they may be together.
        .withMaxBytes(2 * qint64(kMaxLogoBase64Length) + FieldSchema::kDefaultMaxBytes);
}

// These shapes are wider than what a message needs: port 0 or an empty host may be stored, and
// OfferArchiveSmtpSettings::problem() then refuses to send with it. The host's limit of 253 is the
// same one that check applies.
FieldSchema archiveSettings()
{
    const FieldShape address = FieldShape::text(320);
    return {
        {"enabled", FieldShape::flag()},
        {"smtpHost", FieldShape::text(253)},
        {"smtpPort", FieldShape::whole(0, 65535)},
        {"smtpUsername", address},
        {"fromEmail", address},
        {"useSsl", FieldShape::flag()},
        {"ignoreBadCertificate", FieldShape::flag()},
        {"recipientEmails", FieldShape::list(address, 50)},
        {"updatedAt", FieldShape::time()},
        // Said by the back end; the rules keep it as it stands. The password itself never
        // stands here: an older document's empty one may stay.
        {"smtpPasswordSet", FieldShape::flag()},
        {"smtpPassword", FieldShape::text(0).orNull()},
    };
}

} // namespace

cloud::FieldShape OfferFieldSchemas::shortText()
{
    return FieldShape::text(kMaxShortTextLength);
}

cloud::FieldShape OfferFieldSchemas::longText()
{
    return FieldShape::text(kMaxLongTextLength);
}

cloud::FieldShape OfferFieldSchemas::code()
{
    return FieldShape::text(64);
}

// One bound serves whole and half modules alike, so it is only a coarse limit. OfferPriceCheck is
// stricter and takes a half count of 0 or 1 only: aHalf = 2 fits this schema but has no price.
cloud::FieldSchema OfferFieldSchemas::tank()
{
    const FieldShape modules = FieldShape::whole(0, 1000);
    return {
        {"aFull", modules},
        {"aHalf", modules},
        {"bFull", modules},
        {"bHalf", modules},
        {"hFull", modules},
        {"hHalf", modules},
        {"isStainless", FieldShape::flag()},
        {"isOfficial", FieldShape::flag()},
    };
}

// The layers are a list because their number varies from tank to tank; at most 16 are taken. The
// server's price check overwrites an offer's snapshot with the one it works out itself.
cloud::FieldShape OfferFieldSchemas::thicknessSnapshot()
{
    return FieldShape::record({
        {"roofMm", FieldShape::number()},
        {"baseMm", FieldShape::number()},
        {"layerMm", FieldShape::list(FieldShape::number(), 16)},
        {"tensionMm", FieldShape::number()},
        {"postMm", FieldShape::number()},
    });
}

// Either form is accepted, so an offer that still holds its date as text can be written back
// unchanged. Fields declared with FieldShape::time() alone, such as updatedAt, do not get this
// allowance.
cloud::FieldShape OfferFieldSchemas::instant()
{
    return FieldShape::time() | FieldShape::text(64);
}

// Offers and discount requests sit under a product, while the profile and the archive settings sit
// directly under the company and so are shared by its products. The patterns must follow the real
// document paths, since a schema is tied to its documents by the pattern alone.
void OfferFieldSchemas::registerIn(cloud::AccessRuleSet &rules)
{
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/offers/{id}"), offer());
    rules.setFieldSchema(QStringLiteral("companies/{c}/{product}/root/discount_requests/{id}"), discountRequest());
    rules.setFieldSchema(QStringLiteral("companies/{c}/offer_company_profile/{doc}"), companyProfile());
    rules.setFieldSchema(QStringLiteral("companies/{c}/offer_archive_config/{doc}"), archiveSettings());
}

} // namespace features::offers
