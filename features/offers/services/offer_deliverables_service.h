#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QByteArray>
#include <QCoroTask>

class QWidget;

namespace features::offers {

// An offer's deliverables: its PDF and, once per offer, the archive e-mail. Nothing is made or
// sent while the offer's discount request is pending (OfferDeliverablesPolicy).
class OfferDeliverablesService {
public:
    struct Options {
        bool openPdfViewer = true;
        // The viewer opens above the new offer's detail page (after creating an offer).
        bool navigateToOfferDetailOnExit = false;
    };

    // Makes the PDF and the archive e-mail the create-offer form's create and preview steps, the
    // tenant's company profile the PDF's branding, and (until the offer detail page exists) the
    // offers tab with the new offer marked what lies beneath the viewer after a create.
    static void install();

    // Builds the PDF, shows it (unless told not to, or `context` is gone) and sends the archive
    // e-mail once. The offer, stamped when the archive e-mail has gone out (now or before). PDF
    // failures propagate before anything is sent; archive failures never do.
    static QCoro::Task<Offer> generatePdfAndArchive(QWidget *context, Offer offer, Options options);
    static QCoro::Task<Offer> generatePdfAndArchive(QWidget *context, Offer offer)
    {
        return generatePdfAndArchive(context, std::move(offer), Options{});
    }
    // The offer detail page's PDF: built with the offer's own tank dimensions and shown whenever
    // `context` is still there; then the archive e-mail once.
    static QCoro::Task<Offer> openPdfWithArchiveOnce(QWidget *context, Offer offer);
    // Nothing for an offer already stamped or with a pending discount request; otherwise asks the
    // back end and puts the stamped offer into the offers list.
    static QCoro::Task<Offer> sendArchiveEmailOnce(Offer offer, QByteArray pdfBytes);
};

} // namespace features::offers
