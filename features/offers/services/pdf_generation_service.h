#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/services/parts/offer_pdf_branding_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace features::offers {

// The offer's one-page PDF: gathered on the event loop, laid out and serialised on a worker that
// gets only a plain-data copy, stored under the offer's file name and shown in the viewer.
class PdfGenerationService {
public:
    // The document of `offer` in the language of the settings' locale. Fails (and writes nothing)
    // when a font asset is missing ("Required asset not found: " + path), when the branding or the
    // user list cannot be read, or when the drawing or the worker fails.
    static QCoro::Task<QByteArray> generatePdfBytes(
        Offer offer, std::optional<calculator::TankParametersModel> tankParams = std::nullopt);

    // The same in an explicit document language ("tr", "en", "de").
    static QCoro::Task<QByteArray> generatePdfBytesInLanguage(
        Offer offer, QString languageCode,
        std::optional<calculator::TankParametersModel> tankParams = std::nullopt);

    // Generates the document and stores it under `buildOfferSharePdfFileName` in the private PDF
    // folder; gives the full path. One document per offer is written at a time: a second call for
    // the same offer waits for the first to finish and then writes its own.
    static QCoro::Task<QString> generateAndSavePdf(Offer offer);

    // Stores `bytes` under the offer's file name (waiting for another write of the same offer);
    // gives the full path. Failures reach the caller.
    static QCoro::Task<QString> savePdf(Offer offer, QByteArray bytes);

    // Preview: generates the document and, while `context` still exists, opens it in the viewer
    // without the share action. Generation failures reach the caller.
    static QCoro::Task<void> generateAndOpenPdf(QWidget *context, Offer offer);

    struct OpenOptions {
        // Places the offer's detail page under the viewer (after an offer was created).
        bool navigateToOfferDetailOnExit = false;
        bool showShare = true;
    };
    // Writes the file and opens the viewer above `context`. Never fails to the caller: a failure
    // goes to the debug log only.
    static QCoro::Task<void> openGeneratedPdf(QWidget *context, Offer offer, QByteArray bytes,
                                              OpenOptions options);
    static QCoro::Task<void> openGeneratedPdf(QWidget *context, Offer offer, QByteArray bytes)
    {
        return openGeneratedPdf(context, std::move(offer), std::move(bytes), OpenOptions{});
    }

    // Where the company branding of the active tenant comes from. Unset: the empty branding
    // (the document's default title). The company profile feature installs its loader.
    using BrandingLoader = std::function<QCoro::Task<OfferPdfBrandingData>()>;
    static void setBrandingLoader(BrandingLoader loader);
    // The branding of the active tenant through the installed loader (the empty branding without
    // one); the order documents print the same logos.
    static QCoro::Task<OfferPdfBrandingData> loadBrandingForActiveTenant();
    // The bytes of a bundled asset ("assets/fonts/Inter-Regular.ttf"); none on any failure.
    static std::optional<QByteArray> loadAssetBytes(const QString &path);

    // Places the offer's detail page under a viewer page; installed by the detail screen. Unset:
    // the viewer is pushed on its own.
    using DetailUnderneathOpener =
        std::function<void(QWidget *context, const Offer &offer, QWidget *viewerScreen)>;
    static void setDetailUnderneathOpener(DetailUnderneathOpener opener);

    // Tests: the folders searched for "assets/fonts/Inter-Regular.ttf" and "Inter-Bold.ttf"
    // (empty: back to the installation's folders).
    static void setAssetDirectoriesForTesting(QStringList directories);
};

} // namespace features::offers
