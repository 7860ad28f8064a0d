/*
 * Turns an offer into a PDF, writes it to a local file and shows it in the viewer. Everything the
 * document needs is first gathered on the event loop into one plain input: fonts, branding, sheet
 * thicknesses, drawing, formatted figures and the preparer's name. A worker then builds the bytes
 * from that input alone. Writes pass through a queue kept per offer, so two documents of the same
 * offer are not written at the same time. The branding loader and the detail opener are hooks set
 * from outside, and the code works without either.
 */
#include "features/offers/services/pdf_generation_service.h"
#include "features/features_namespace.h"

#include "common/pdf/local_pdf_file_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/state_error.h"
#include "core/utils/ui_yield.h"
#include "core/utils/worker_task.h"
#include "features/auth/repositories/user_repository.h"
#include "features/calculator/domain/tank_calculator.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/domain/offer_pdf_file_name.h"
#include "features/offers/services/parts/pdf_document_builder.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/parts/pdf_formats.h"
#include "features/offers/utils/offer_document_totals.h"
#include "features/offers/utils/offer_prepared_by.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <memory>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

const QString kRegularFontAsset = QStringLiteral("assets/fonts/Inter-Regular.ttf");
const QString kBoldFontAsset = QStringLiteral("assets/fonts/Inter-Bold.ttf");

// The hook lives in a function's static, which is built at the first call, so it is ready whatever
// the order in which other static objects are set up.
PdfGenerationService::BrandingLoader &brandingLoader()
{
    static PdfGenerationService::BrandingLoader loader;
    return loader;
}

PdfGenerationService::DetailUnderneathOpener &detailOpener()
{
    static PdfGenerationService::DetailUnderneathOpener opener;
    return opener;
}

const core::HookAudit::Registration pdfGenerationHooksAudit("PdfGenerationService", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("brandingLoader", brandingLoader());
    sheet.hook("detailUnderneathOpener", detailOpener());
});

// Unset means the normal lookup; a set list replaces all normal places, the system font
// directories included.
std::optional<QStringList> &assetDirectoriesOverride()
{
    static std::optional<QStringList> directories;
    return directories;
}

// The installation's copy wins; without one the Debian package fonts-inter provides the faces.
QStringList assetCandidates(const QString &path)
{
    QStringList roots;
    if (assetDirectoriesOverride()) {
        roots = *assetDirectoriesOverride();
    } else {
        const QString appDir = QCoreApplication::applicationDirPath();
        roots << appDir + QStringLiteral("/data") << appDir;
    }
    QStringList candidates;
    for (const QString &root : roots)
        candidates << root + QLatin1Char('/') + path;
    if (!assetDirectoriesOverride()) {
        // Keeps the bare face name: "assets/fonts/Inter-Bold.ttf" becomes "Inter-Bold", which is
        // looked up with the ending each system directory uses.
        const QString face = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        candidates << QStringLiteral("/usr/share/fonts/opentype/inter/") + face + QStringLiteral(".otf")
                   << QStringLiteral("/usr/share/fonts/truetype/inter/") + face + QStringLiteral(".ttf");
    }
    return candidates;
}

// Returns the first candidate that opens and has content. An unreadable or empty file does not end
// the search, but its reason is kept for the log, and a candidate that does not exist leaves that
// reason alone.
std::optional<QByteArray> loadAssetBytes(const QString &path)
{
    QString error = QStringLiteral("no such file");
    for (const QString &candidate : assetCandidates(path)) {
        QFile file(candidate);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            continue;
        }
        QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            return bytes;
        error = QStringLiteral("empty file");
    }
    qDebug().noquote() << QStringLiteral("Asset not found (") + path + QStringLiteral("): ") + error;
    return std::nullopt;
}

// For assets the document cannot do without: a missing one becomes an exception that ends the
// generation.
QByteArray loadRequiredAssetBytes(const QString &path)
{
    std::optional<QByteArray> bytes = loadAssetBytes(path);
    if (!bytes)
        throw core::StateError(QStringLiteral("Required asset not found: ") + path);
    return *bytes;
}

QString languageOfSettings()
{
    return core::AppSettings::instance().locale();
}

// The arguments are taken by value because the coroutine suspends several times, and a reference
// could outlive the caller's object.
QCoro::Task<PdfDocumentInput> preparePdfDocumentInput(Offer offer, QString languageCode,
                                                      std::optional<calculator::TankParametersModel> tankParams)
{
    const core::AppSettings &settings = core::AppSettings::instance();
    PdfDocumentInput input;
    input.languageCode = languageCode;
    // An offer priced under another VAT rate than today's keeps the rate its figures were made
    // with, so the label and the VAT beside it agree.
    input.vatRate = OfferDocumentTotals::documentVatRate(offer, settings.kdvRate());

    input.regularFont = loadRequiredAssetBytes(kRegularFontAsset);
    input.boldFont = loadRequiredAssetBytes(kBoldFontAsset);
    // Registered here, on the event loop, so the worker only looks the families up.
    if (PdfFontRegistry::familyOf(input.regularFont).isEmpty())
        throw core::StateError(QStringLiteral("Required asset not found: ") + kRegularFontAsset);
    if (PdfFontRegistry::familyOf(input.boldFont).isEmpty())
        throw core::StateError(QStringLiteral("Required asset not found: ") + kBoldFontAsset);

    if (brandingLoader())
        input.branding = co_await brandingLoader()();

    // Parameters given by the caller win over those stored in the offer. The same tank then feeds
    // the thicknesses, the drawing, the formatted fields and the ladder check, so these agree with
    // each other.
    const calculator::TankParametersModel tank = tankParams ? *tankParams : offer.toTankParameters();
    const calculator::ResolvedThicknessSnapshot thickness = calculator::ThicknessRulesResolver::resolveForDocument(
        tank.hFull, tank.hHalf, tank.isOfficial, tank.isStainless, offer.thicknessSnapshot, offer.volume);
    input.roofMm = thickness.roofMm;
    input.baseMm = thickness.baseMm;
    input.layerMm = thickness.layerMm;

    calculator::TankIsometricPngRenderer::Options drawing;
    drawing.marginPercent = 0.006;
    // Width and height are equal because the page stretches the picture into a square.
    drawing.renderWidth = 1200;
    drawing.renderHeight = 1200;
    drawing.labelFontSize = 36;
    input.isometricDrawing = co_await calculator::TankIsometricPngRenderer::draw(tank.h(), tank.a(), tank.b(), drawing);

    // Takes the rate chosen above, not the one in the settings, so the formatted figures match the
    // printed VAT label.
    const PdfFormattedFields fields = PdfFormats::formatPdfFields(languageCode, offer, tank, input.vatRate);
    input.dateText = fields.date;
    input.volumeText = fields.volume;
    input.lengthText = fields.length;
    input.widthText = fields.width;
    input.heightText = fields.height;
    input.areaLengthText = fields.areaLength;
    input.areaWidthText = fields.areaWidth;
    input.areaHeightText = fields.areaHeight;
    input.grandTotalText = fields.grandTotal;

    const QList<auth::AppUser> users = co_await core::AppRepositoryRegistry::userRepository().getUsers();
    input.preparedByName = resolveOfferPreparedByName(offer, users);
    input.exchangeRateNote =
        PdfFormats::exchangeRateNote(offer, languageCode, settings.usdRate(), settings.eurRate());
    input.needsClimbingLadder = calculator::TankCalculator::requiresClimbingLadder(tank);
    // Moved last, since the steps above still read the offer.
    input.offer = std::move(offer);
    co_return input;
}

// Writes of one offer's document, in flight; a later write of the same offer waits for it.
QHash<QString, QFuture<void>> &writesInFlight()
{
    static QHash<QString, QFuture<void>> writes;
    return writes;
}

// Runs the work once no other write with the same key is in flight, and passes on its result or
// its exception.
template <typename Work>
QCoro::Task<QString> guardedWrite(QString offerKey, Work work)
{
    // A loop and not a single check: when one write ends, several waiters may wake, the first
    // registers its own write, and the others have to wait again.
    while (writesInFlight().contains(offerKey)) {
        // Held as a copy, because the entry is removed from the table while this coroutine still
        // waits on it.
        QFuture<void> earlier = writesInFlight().value(offerKey);
        co_await earlier;
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Nothing suspends between the check that found the key free and this insert, so no other
    // coroutine on the event loop can take the key in between.
    writesInFlight().insert(offerKey, promise->future());
    // The exception is caught so that the key is released on failure too; otherwise later writes
    // of this offer would wait forever. The work object sits in this coroutine's frame, which
    // keeps its captures alive while its task is suspended.
    core::Caught<QString> outcome = co_await core::caught(work());
    // The entry goes before the promise finishes, so a waiter that wakes finds the key free and
    // not a finished future.
    writesInFlight().remove(offerKey);
    promise->finish();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.value;
}

// An offer without an id is queued under its offer number.
QString offerKeyOf(const Offer &offer)
{
    return offer.id.isEmpty() ? offer.offerNumber : offer.id;
}

QString writeOfferFile(const Offer &offer, const QByteArray &bytes)
{
    return common::LocalPdfFileService::writeDocument(buildOfferSharePdfFileName(offer, languageOfSettings()),
                                                      bytes);
}

} // namespace

QCoro::Task<QByteArray> PdfGenerationService::generatePdfBytes(
    Offer offer, std::optional<calculator::TankParametersModel> tankParams)
{
    co_return co_await generatePdfBytesInLanguage(std::move(offer), languageOfSettings(), std::move(tankParams));
}

QCoro::Task<QByteArray> PdfGenerationService::generatePdfBytesInLanguage(
    Offer offer, QString languageCode, std::optional<calculator::TankParametersModel> tankParams)
{
    // Only this copy of plain data crosses to the worker. Held in a named variable: GCC 12 destroys
    // a non-trivial temporary of a co_await expression twice.
    const auto input = std::make_shared<const PdfDocumentInput>(
        co_await preparePdfDocumentInput(std::move(offer), std::move(languageCode), std::move(tankParams)));
    // Lets the event loop handle pending events before the build is started.
    co_await core::yieldToUi();
    // The shared pointer is copied into the work, so the input lives until the worker is done with
    // it.
    auto work = [input] { return PdfDocumentBuilder::build(*input); };
    QByteArray bytes = co_await core::runOnWorker(std::move(work));
    co_return bytes;
}

// The generation runs inside the queue as well, so a second call for the same offer starts
// building after the first file is written. savePdf queues just the write, as its bytes already
// exist.
QCoro::Task<QString> PdfGenerationService::generateAndSavePdf(Offer offer)
{
    const QString key = offerKeyOf(offer);
    // Named, not a temporary of the co_await expression (see generatePdfBytesInLanguage).
    auto work = [offer]() -> QCoro::Task<QString> {
        const QByteArray bytes = co_await generatePdfBytes(offer);
        co_return writeOfferFile(offer, bytes);
    };
    QString path = co_await guardedWrite(key, std::move(work));
    co_return path;
}

QCoro::Task<QString> PdfGenerationService::savePdf(Offer offer, QByteArray bytes)
{
    const QString key = offerKeyOf(offer);
    auto work = [offer, bytes]() -> QCoro::Task<QString> { co_return writeOfferFile(offer, bytes); };
    QString path = co_await guardedWrite(key, std::move(work));
    co_return path;
}

QCoro::Task<void> PdfGenerationService::generateAndOpenPdf(QWidget *context, Offer offer)
{
    // The widget can be destroyed during the wait; the guarded pointer then becomes null and the
    // viewer is not opened.
    QPointer<QWidget> page(context);
    const QByteArray bytes = co_await generatePdfBytes(offer);
    if (!page)
        co_return;
    OpenOptions options;
    options.navigateToOfferDetailOnExit = false;
    options.showShare = false;
    co_await openGeneratedPdf(page, std::move(offer), bytes, options);
}

// Saves the bytes, then shows the file through the detail opener or the navigator. Standard
// exceptions from either step are logged and not passed on, so the caller does not learn of a
// failure from the returned task.
QCoro::Task<void> PdfGenerationService::openGeneratedPdf(QWidget *context, Offer offer, QByteArray bytes,
                                                         OpenOptions options)
{
    QPointer<QWidget> page(context);
    core::Caught<QString> saved = co_await core::caught(savePdf(offer, bytes));
    QString failure;
    try {
        // The stored exception is thrown again inside the try, so a failed write and a failed
        // opening end in the same handler.
        if (saved.error)
            std::rethrow_exception(saved.error);
        const QString path = *saved.value;
        // A page closed while the file was written gets the file but no viewer.
        if (!page)
            co_return;
        // The screen has no parent yet, so each way out from here must pass it on or delete it.
        auto *screen = new PdfViewerScreen(path, offer.id, buildOfferSharePdfFileName(offer, languageOfSettings()),
                                           options.showShare);
        // Both the option and the hook are needed; with no hook set, the viewer opens as an
        // ordinary page.
        if (options.navigateToOfferDetailOnExit && detailOpener()) {
            detailOpener()(page, offer, screen);
            co_return;
        }
        ui::AppNavigator *navigator = ui::NavigationService::navigator();
        // Without a global navigator, the one belonging to the page is tried before giving up.
        if (!navigator)
            navigator = ui::AppNavigator::of(page, true);
        if (!navigator) {
            delete screen;
            throw core::StateError(QStringLiteral("no navigator to show the document"));
        }
        // The route builds its page later; if the screen is gone by then, the builder returns null
        // and not a dangling pointer.
        QPointer<PdfViewerScreen> built(screen);
        navigator->push(new ui::AppPageRoute([built]() -> QWidget * { return built; }));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        qDebug().noquote() << QStringLiteral("Error writing or opening PDF: ") + failure;
}

void PdfGenerationService::setBrandingLoader(BrandingLoader loader)
{
    brandingLoader() = std::move(loader);
}

// Gives default branding when no loader is set, so callers need no check of their own.
QCoro::Task<OfferPdfBrandingData> PdfGenerationService::loadBrandingForActiveTenant()
{
    if (!brandingLoader())
        co_return OfferPdfBrandingData{};
    OfferPdfBrandingData branding = co_await brandingLoader()();
    co_return branding;
}

std::optional<QByteArray> PdfGenerationService::loadAssetBytes(const QString &path)
{
    // The qualified name reaches the free function above; the bare name would find this method and
    // call itself without end.
    return features::offers::loadAssetBytes(path);
}

void PdfGenerationService::setDetailUnderneathOpener(DetailUnderneathOpener opener)
{
    detailOpener() = std::move(opener);
}

void PdfGenerationService::setAssetDirectoriesForTesting(QStringList directories)
{
    // An empty list restores the normal lookup and does not mean that there are no directories.
    if (directories.isEmpty())
        assetDirectoriesOverride().reset();
    else
        assetDirectoriesOverride() = std::move(directories);
}

} // namespace features::offers
