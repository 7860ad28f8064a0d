#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/domain/revision_offer_context.h"
#include "features/offers/repositories/offer_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace features::offers {

// The details the create-offer form collects; `buildOffer` trims the texts.
struct CreateOfferParams {
    QString city;
    QString contactName;
    QString contactPhone;
    QString currency = QStringLiteral("TL");
    QString customerTitle;
    bool isVatFree = false;
    QString offerNumber;
    QString paymentType;
    qint64 quantity = 1;
    QString specialNotes;
};

// The discount requests raised while an offer is created. They come with the discount request
// work; until an implementation is installed the create-with-request action stays hidden.
class OfferCreationDiscountRequests {
public:
    virtual ~OfferCreationDiscountRequests() = default;
    virtual bool canOpenDuringCreation(const auth::AppUser &user) const = 0;
    // Shows the request sheet for the not yet stored `offer` and stores the request; the
    // request's id, or none when the sheet was closed without one.
    virtual QCoro::Task<std::optional<QString>> createRequestForOffer(QWidget *context, Offer offer,
                                                                      auth::AppUser user) = 0;
    // Withdraws a stored request whose offer could not be saved.
    virtual QCoro::Task<void> cancelDiscountRequest(QString requestId) = 0;
};

// Turns the configurator's state and the create-offer form's details into a new `Offer` and
// stores it. One per create-offer form, one per revision save. Reads the global configurator.
class CreateOfferController {
public:
    // Steps that belong to screens and features that come later. Each is optional.
    struct Hooks {
        // Builds the stored offer's PDF, opens it above the new offer's detail page and sends the
        // archive e-mail. Unset until the PDF work: a create then stores and navigates only.
        std::function<QCoro::Task<void>(QWidget *context, Offer offer)> generatePdfAndArchive;
        // Opens the PDF of an offer that is not stored. Unset: the form hides its preview.
        std::function<QCoro::Task<void>(QWidget *context, Offer offer)> previewOfferPdf;
        // Brings the user to a newly stored offer; OfferPostCreationNavigation installs itself.
        std::function<QCoro::Task<void>(QWidget *context, Offer offer)> openOfferDetailAfterCreation;
        // Unset: the create-with-request action is hidden.
        std::shared_ptr<OfferCreationDiscountRequests> discountRequests;
    };
    static void setHooks(Hooks hooks);
    static Hooks &hooks();

    // Made when the price adjustment page hands its price over; the configurator's display
    // currency of that moment is the one its manual price and amounts are in.
    explicit CreateOfferController(double unitPriceExclVatTl, QList<Offer> existingOffers = {});

    double unitPriceExclVatTl() const { return unitPriceExclVatTl_; }
    // The currency the configurator's manual price and amounts were typed in.
    const QString &pricedInCurrency() const { return pricedInCurrency_; }
    const QList<Offer> &existingOffers() const { return existingOffers_; }

    // The signed-in user's offers, for the customer suggestions. A failure leaves the list empty
    // and reaches the caller.
    QCoro::Task<void> loadCustomerSuggestions();

    // The form's quantity text as a whole number; 1 when it cannot be read.
    static qint64 readQuantity(const QString &text);
    // The form's number field trimmed; the number generated when the form opened when empty.
    static QString readOfferNumber(const QString &text, const QString &generatedNumber);

    // The configurator's display currency.
    static QString initialCurrency();
    // The configurator's payment type, else the first configured one's label, else "".
    static QString initialPaymentType();
    // None, or a translation key.
    static std::optional<QString> validateCity(const QString &text);
    static std::optional<QString> validateCustomerTitle(const QString &text);
    // The material phrase in the app language of this moment; that text is what offers store.
    static QString offerMaterialLabel(bool isStainless);

    // One tank excl. VAT in `currency`: lira for anything but "USD" and "EUR", else divided by
    // the configurator's rounded rate of that currency.
    double priceExclVatForCurrency(const QString &currency) const;

    // The new offer from the configurator and `params`; stores nothing. Its prices are in cents
    // of its currency (OfferMoney::pricesFor) and its discount or margin is read in the currency
    // the price was set in, then kept in the offer's. A price that is not a number throws
    // OfferPriceNotFiniteException; a staff user's unit price below the staff floor throws
    // OfferPriceBelowStaffFloorException.
    Offer buildOffer(const CreateOfferParams &params) const;

    // Stores the offer, then (when the PDF step is installed) its PDF and archive e-mail, else
    // brings the user to the new offer.
    QCoro::Task<void> generateOffer(Offer offer, QWidget *context);
    // Stores the offer and clears the configurator's exclusion flags. The offer as stored: when
    // another computer took its number meanwhile, it was stored under a fresh one.
    QCoro::Task<Offer> persistOfferOnly(Offer offer);
    // Stores an offer whose discount request `requestId` was stored before it (the request
    // follows the offer to a fresh number). When the offer cannot be stored, the request is
    // cancelled (best effort) and the save's failure rethrown, so no request is left pointing at
    // an offer that does not exist.
    QCoro::Task<Offer> persistOfferWithDiscountRequest(Offer offer, QString requestId);
    // The create-with-request action after the form was validated and the offer built: only for
    // a signed-in user who may open a request now. Shows the request sheet, stores the offer
    // with its request and brings the user to it. False when nothing was stored (no user, no
    // right, sheet closed, or `context` gone, whose request is then cancelled); the form shows
    // "discount_request_created_success" only on true.
    QCoro::Task<bool> createOfferWithDiscountRequest(Offer offer, QWidget *context);
    // Clears the configurator's shipping-excluded and assembly-excluded flags.
    static void resetExclusionFlags();
    // Whether the form may show its PDF preview / create-with-request actions.
    static bool canPreviewOfferPdf();
    static bool canCreateWithDiscountRequest(const std::optional<auth::AppUser> &user);
    QCoro::Task<void> previewOfferPdf(Offer offer, QWidget *context);

    // ---- revision offers ----
    // Builds the revision offer of `context` from the configurator and stores it.
    QCoro::Task<Offer> saveRevisionOfferFromContext(RevisionOfferContext context);
    // Decorates `built` as the revision offer of `context`, checks that its id may be written
    // (RevisionOfferConflictException otherwise), stores it and clears the exclusion flags.
    QCoro::Task<Offer> saveRevisionOffer(Offer built, RevisionOfferContext context);
    // `built` made the revision offer of `context`: number, chain, access list, and the
    // operational cost when the customer bears one.
    static Offer decorateRevisionOfferDraft(const Offer &built, const RevisionOfferContext &context);

private:
    QCoro::Task<Offer> persistOffer(Offer offer, OfferCreation creation);
    QCoro::Task<void> assertRevisionOfferWritable(Offer offer, RevisionOfferContext context);

    double unitPriceExclVatTl_ = 0.0;
    QString pricedInCurrency_;
    QList<Offer> existingOffers_;
};

} // namespace features::offers
