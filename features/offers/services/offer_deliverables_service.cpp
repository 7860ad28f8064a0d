/*
 * Carries an offer from its PDF to the archive e-mail. Both paths, generatePdfAndArchive and
 * openPdfWithArchiveOnce, ask the policy first, build the bytes once, open the viewer if the page
 * allows it, and pass the same bytes to sendArchiveEmailOnce. That step returns the offer with its
 * stamp, or unchanged when none came back. The create-offer form reaches this code through hooks,
 * so install has to run before the form uses them.
 */
#include "features/offers/services/offer_deliverables_service.h"
#include "features/features_namespace.h"

#include "core/utils/ui_yield.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/models/offer_pdf_branding.h"
#include "features/offers/utils/offer_post_creation_navigation.h"
#include "features/offers/services/offer_archive_email_service.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/offers/utils/offer_deliverables_policy.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace features::offers {

namespace {

// True when the deliverables must wait: the policy's answer is inverted, so callers can return the
// offer unchanged on it.
QCoro::Task<bool> deferred(const Offer &offer)
{
    const bool allowed = co_await OfferDeliverablesPolicy::canGeneratePdfFor(offer);
    if (!allowed)
        qDebug().noquote() << QStringLiteral("Offer deliverables deferred while a discount request is pending: ") + offer.id;
    co_return !allowed;
}

QCoro::Task<OfferPdfBrandingData> loadBranding()
{
    const OfferPdfBranding branding = co_await OfferPdfBranding::loadForActiveTenant();
    // Filled by position, so the order must follow the one OfferPdfBrandingData declares; two
    // swapped values of the same type would still compile.
    co_return OfferPdfBrandingData{branding.companyName, branding.address,       branding.phone,
                                   branding.contactLine, branding.taxOfficeInfo, branding.jurisdictionCity,
                                   branding.leftLogo,    branding.rightLogo};
}

} // namespace

void OfferDeliverablesService::install()
{
    auto &hooks = CreateOfferController::hooks();
    // The hook returns nothing, so the stamped offer is dropped here; sendArchiveEmailOnce has
    // already put it into the list.
    hooks.generatePdfAndArchive = [](QWidget *context, Offer offer) -> QCoro::Task<void> {
        Options options;
        options.navigateToOfferDetailOnExit = true;
        co_await generatePdfAndArchive(context, std::move(offer), options);
    };
    // A preview goes straight to the PDF service, without this class's policy check or archive
    // step.
    hooks.previewOfferPdf = [](QWidget *context, Offer offer) {
        return PdfGenerationService::generateAndOpenPdf(context, std::move(offer));
    };
    PdfGenerationService::setBrandingLoader(&loadBranding);
    PdfGenerationService::setDetailUnderneathOpener([](QWidget *context, const Offer &offer, QWidget *viewer) {
        OfferPostCreationNavigation::placeBeneathViewer(context, offer, viewer);
    });
}

QCoro::Task<Offer> OfferDeliverablesService::generatePdfAndArchive(QWidget *context, Offer offer, Options options)
{
    // Remembered because the QPointer below is null both when no page was given and when the page
    // was destroyed during an await.
    const bool hadContext = context != nullptr;
    QPointer<QWidget> page(context);
    if (co_await deferred(offer))
        co_return offer;
    auto generating = PdfGenerationService::generatePdfBytes(offer);
    QByteArray bytes = co_await generating;
    co_await core::yieldToUi();
    // A page that was given but closed meanwhile skips the viewer, while a call made without a
    // page still opens it. The archive step below runs either way.
    if (options.openPdfViewer && (page || !hadContext)) {
        PdfGenerationService::OpenOptions open;
        open.navigateToOfferDetailOnExit = options.navigateToOfferDetailOnExit;
        auto opening = PdfGenerationService::openGeneratedPdf(page.data(), offer, bytes, open);
        co_await opening;
    }
    co_return co_await sendArchiveEmailOnce(std::move(offer), std::move(bytes));
}

QCoro::Task<Offer> OfferDeliverablesService::openPdfWithArchiveOnce(QWidget *context, Offer offer)
{
    const bool hadContext = context != nullptr;
    QPointer<QWidget> page(context);
    if (co_await deferred(offer))
        co_return offer;
    auto generating = PdfGenerationService::generatePdfBytes(offer, offer.toTankParameters());
    QByteArray bytes = co_await generating;
    co_await core::yieldToUi();
    if (page || !hadContext) {
        auto opening = PdfGenerationService::openGeneratedPdf(page.data(), offer, bytes);
        co_await opening;
    }
    co_return co_await sendArchiveEmailOnce(std::move(offer), std::move(bytes));
}

QCoro::Task<Offer> OfferDeliverablesService::sendArchiveEmailOnce(Offer offer, QByteArray pdfBytes)
{
    // An offer that carries a stamp returns before the policy or the back end is asked.
    if (offer.archiveEmailSentAt)
        co_return offer;
    // Asked again although the callers did so, since a discount request may have been raised while
    // the PDF was being built or opened.
    if (co_await deferred(offer))
        co_return offer;
    auto sending = OfferArchiveEmailService::instance().sendArchiveEmailIfConfigured(offer, std::move(pdfBytes));
    const std::optional<Offer> stamped = co_await sending;
    if (!stamped)
        co_return offer;
    // The back end wrote the stamp as a field update; the list shows it before its watch does.
    OffersListController::instance().replaceOffer(*stamped);
    co_return *stamped;
}

} // namespace features::offers
