/*
 * Keeps the edits of a company profile apart from the stored record until they are saved. load()
 * sets the baseline and fills the inputs from one fetched profile; buildDraftProfile() goes the
 * other way and joins the inputs and logo states into a record. hasChanges() compares that draft
 * with the baseline, so nothing counts as changed before a load has completed. Logos are stored as
 * Base64 text, and the decoded preview does not enter the draft.
 */
#include "features/features_namespace.h"
#include "features/settings/controllers/offer_company_profile_controller.h"

#include <QImage>

namespace features::settings {

OfferCompanyProfileController::OfferCompanyProfileController(offers::FirestoreOfferCompanyProfileService service)
    : service_(std::move(service))
{
}

QCoro::Task<void> OfferCompanyProfileController::load()
{
    QCoro::Task<std::optional<offers::OfferCompanyProfile>> fetch = service_.fetch();
    const std::optional<offers::OfferCompanyProfile> stored = co_await std::move(fetch);
    const offers::OfferCompanyProfile profile = stored.value_or(offers::OfferCompanyProfile());
    baseline_ = profile;
    applyProfile(profile);
    loaded_ = true;
}

QCoro::Task<void> OfferCompanyProfileController::save()
{
    // The draft is fixed before the wait and the same copy becomes the baseline, so a text edited
    // while the write runs still differs from the baseline afterwards.
    const offers::OfferCompanyProfile draft = buildDraftProfile();
    QCoro::Task<void> write = service_.save(draft);
    co_await std::move(write);
    baseline_ = draft;
    // The mark has done its work once the baseline has no logo: a removed logo has no Base64 text,
    // so draftLogo() falls back to the stored value, which is now none too.
    left_.removed = false;
    right_.removed = false;
}

bool OfferCompanyProfileController::hasChanges() const
{
    if (!loaded_ || !baseline_)
        return false;
    return !offers::offerCompanyProfileEquals(buildDraftProfile(), *baseline_);
}

offers::OfferCompanyProfile OfferCompanyProfileController::buildDraftProfile() const
{
    offers::OfferCompanyProfile draft;
    draft.companyName = companyName.trimmed();
    draft.address = address.trimmed();
    draft.phone = phone.trimmed();
    draft.contactLine = contactLine.trimmed();
    draft.taxOfficeInfo = taxOfficeInfo.trimmed();
    draft.jurisdictionCity = jurisdictionCity.trimmed();
    draft.leftLogoBase64 = draftLogo(left_, baseline_ ? baseline_->leftLogoBase64 : std::nullopt);
    draft.rightLogoBase64 = draftLogo(right_, baseline_ ? baseline_->rightLogoBase64 : std::nullopt);
    return draft;
}

std::optional<QString> OfferCompanyProfileController::draftLogo(const Logo &logo, const std::optional<QString> &stored)
{
    if (logo.removed)
        return std::nullopt;
    return logo.base64 ? logo.base64 : stored;
}

void OfferCompanyProfileController::setLeftLogoPreview(const QString &base64, const QByteArray &preview)
{
    left_ = Logo{preview, base64, false};
}

void OfferCompanyProfileController::setRightLogoPreview(const QString &base64, const QByteArray &preview)
{
    right_ = Logo{preview, base64, false};
}

void OfferCompanyProfileController::clearLeftLogo()
{
    left_ = Logo{std::nullopt, std::nullopt, true};
}

void OfferCompanyProfileController::clearRightLogo()
{
    right_ = Logo{std::nullopt, std::nullopt, true};
}

std::optional<QByteArray> OfferCompanyProfileController::decodePreview(const std::optional<QString> &base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    // The decode is strict: one character outside the Base64 alphabet, such as the colon of a
    // "data:" prefix, gives no preview rather than a partly decoded one.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    if (QImage::fromData(decoded.decoded).isNull())
        return std::nullopt;
    return decoded.decoded;
}

void OfferCompanyProfileController::applyProfile(const offers::OfferCompanyProfile &profile)
{
    companyName = profile.companyName;
    address = profile.address;
    phone = profile.phone;
    contactLine = profile.contactLine;
    taxOfficeInfo = profile.taxOfficeInfo;
    jurisdictionCity = profile.jurisdictionCity;
    // The Base64 text is kept even when it yields no preview, so saving the page writes such a
    // logo back unchanged.
    left_ = Logo{decodePreview(profile.leftLogoBase64), profile.leftLogoBase64, false};
    right_ = Logo{decodePreview(profile.rightLogoBase64), profile.rightLogoBase64, false};
}

} // namespace features::settings
