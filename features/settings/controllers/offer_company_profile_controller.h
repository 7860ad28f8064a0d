#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer_company_profile.h"
#include "features/offers/services/firestore_offer_company_profile_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::settings {

// The working copy behind the company profile page: the six texts as typed, each logo's preview,
// Base64 text and "removed" mark, the profile as last loaded or saved (the baseline) and whether
// a load has completed.
class OfferCompanyProfileController {
public:
    struct Logo {
        // The image shown; none when there is no logo or it does not decode.
        std::optional<QByteArray> preview;
        std::optional<QString> base64;
        bool removed = false;

        bool hasLogo() const { return preview && !preview->isEmpty(); }
    };

    explicit OfferCompanyProfileController(
        offers::FirestoreOfferCompanyProfileService service = offers::FirestoreOfferCompanyProfileService());

    // The stored profile (an empty one when there is none) becomes the baseline and the inputs.
    // Failures propagate.
    QCoro::Task<void> load();
    // Writes the draft; on success it is the new baseline. Failures propagate.
    QCoro::Task<void> save();

    bool isLoaded() const { return loaded_; }
    bool hasChanges() const;
    bool canSave() const { return loaded_ && hasChanges(); }
    const std::optional<offers::OfferCompanyProfile> &baseline() const { return baseline_; }

    offers::OfferCompanyProfile buildDraftProfile() const;

    QString companyName;
    QString address;
    QString phone;
    QString contactLine;
    QString taxOfficeInfo;
    QString jurisdictionCity;

    const Logo &leftLogo() const { return left_; }
    const Logo &rightLogo() const { return right_; }
    void setLeftLogoPreview(const QString &base64, const QByteArray &preview);
    void setRightLogoPreview(const QString &base64, const QByteArray &preview);
    // The stored logo goes only when the page is saved.
    void clearLeftLogo();
    void clearRightLogo();

    // The image bytes of a stored logo, or none when the text is not Base64 or no image.
    static std::optional<QByteArray> decodePreview(const std::optional<QString> &base64);

private:
    void applyProfile(const offers::OfferCompanyProfile &profile);
    static std::optional<QString> draftLogo(const Logo &logo, const std::optional<QString> &stored);

    offers::FirestoreOfferCompanyProfileService service_;
    Logo left_;
    Logo right_;
    std::optional<offers::OfferCompanyProfile> baseline_;
    bool loaded_ = false;
};

} // namespace features::settings
