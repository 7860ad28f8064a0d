/*
 * Makes the accounting PDF in stages: everything the document needs is gathered into one input,
 * the document is built from it on a worker, and the export writes the bytes to a file. Settings,
 * branding and the tank drawing are fetched before the worker starts, so its task receives nothing
 * but the finished input. The permission check belongs to the export; generating the bytes does
 * not ask who the user is.
 */
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/features_namespace.h"

#include "common/widgets/exchange_rate_badge.h"
#include "core/stores/app_settings.h"
#include "core/utils/text_parsing_helpers.h"
#include "core/utils/ui_yield.h"
#include "core/utils/worker_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/orders/documents/parts/order_accounting_pdf_document.h"
#include "features/orders/documents/accounting_offer_exchange_rates.h"
#include "features/orders/documents/order_accounting_pdf_policy.h"
#include "features/orders/documents/order_tank_dimensions.h"

#include <QFileInfo>

#include <memory>

namespace features::orders {

namespace {

// The parameters are values because the coroutine suspends: its frame then owns them, while
// references could outlive the caller's objects.
QCoro::Task<OrderAccountingPdfInput> prepareAccountingInput(QString displayCurrencyCode, std::optional<offers::Offer> offer,
                                                  Order order, FinancialRecord record)
{
    OrderAccountingPdfInput input;
    input.languageCode = core::AppSettings::instance().locale();
    input.fonts = loadOrderPdfFonts();
    input.branding = co_await offers::PdfGenerationService::loadBrandingForActiveTenant();

    // Points into this coroutine's own copy of the offer, so it stays valid across the awaits
    // below. Null selects the rows built from the order and record.
    const offers::Offer *offerPtr = offer ? &*offer : nullptr;
    const AccountingOfferExchangeRates rates = AccountingOfferExchangeRates::fromOfferAndRecord(offerPtr, record);
    // The label shows the rate chosen for this offer or record, which can differ from today's
    // settings. Other display currencies get no label.
    if (displayCurrencyCode == QLatin1String("USD"))
        input.exchangeRateLabel = common::ExchangeRateBadge::formatLabel(displayCurrencyCode, input.languageCode, rates.usdRate);
    else if (displayCurrencyCode == QLatin1String("EUR"))
        input.exchangeRateLabel = common::ExchangeRateBadge::formatLabel(displayCurrencyCode, input.languageCode, rates.eurRate);

    // The drawing always shows the order's tank, even where the rows follow the offer.
    const calculator::TankParametersModel tank = OrderTankDimensions::toTankParameters(order);
    input.isometricDrawing = co_await calculator::TankIsometricPngRenderer::draw(tank.h(), tank.a(), tank.b(), {});

    // Must come before the two moves below, since it still reads the currency code and the record.
    input.display = AccountingDetailDisplay::build(displayCurrencyCode, input.languageCode, offerPtr, order, record);
    input.displayCurrency = std::move(displayCurrencyCode);
    input.record = std::move(record);
    co_return input;
}

} // namespace

QString buildOrderAccountingPdfFileName(const FinancialRecord &record)
{
    // Work order 1042 for " Depo " gives "ACC-1042 Depo" before sanitizing. The extension is added
    // afterwards, so sanitizing does not touch it.
    const QString base = QStringLiteral("ACC-") + QString::number(record.workOrderNumber) + QLatin1Char(' ')
        + record.customerTitle.trimmed();
    return core::TextParsingHelpers::sanitizeFileName(base) + QStringLiteral(".pdf");
}

QCoro::Task<QByteArray> OrderAccountingPdfService::generatePdfBytes(QString displayCurrencyCode,
                                                                   std::optional<offers::Offer> offer, Order order,
                                                                   FinancialRecord record)
{
    // Named, not a temporary of the co_await expression: GCC 12 destroys those twice.
    auto prepared = prepareAccountingInput(std::move(displayCurrencyCode), std::move(offer), std::move(order), std::move(record));
    // Shared and const: the worker's lambda holds its own reference, which keeps the input alive
    // for as long as the task does, and copying the lambda does not copy the fonts, drawing or
    // rows.
    const auto input = std::make_shared<const OrderAccountingPdfInput>(co_await prepared);
    co_await core::yieldToUi();
    auto work = [input] { return OrderAccountingPdfDocument::build(*input); };
    QByteArray bytes = co_await core::runOnWorker(std::move(work));
    co_return bytes;
}

QCoro::Task<std::optional<OrderPdfExport>> OrderAccountingPdfService::exportPdf(QString displayCurrencyCode,
                                                                               std::optional<offers::Offer> offer,
                                                                               Order order, FinancialRecord record)
{
    // Checked before any work starts. An empty result means the user may not have this PDF, not
    // that building it failed.
    if (!OrderAccountingPdfPolicy::canGenerateAccountingPdf(order, auth::AuthController::instance().currentUser()))
        co_return std::nullopt;
    // The file name and work order number are taken now because the record is moved into the
    // generating task just below.
    const QString fileName = buildOrderAccountingPdfFileName(record);
    const QString workOrder = QString::number(record.workOrderNumber);
    auto generating = generatePdfBytes(std::move(displayCurrencyCode), std::move(offer), std::move(order), std::move(record));
    const QByteArray bytes = co_await generating;
    const QString path = writeOrderPdf(fileName, bytes);
    OrderPdfExport exported;
    // Read back from the path that was written, not from the requested name, so the export names
    // the actual file.
    exported.fileName = QFileInfo(path).fileName();
    exported.viewerTitle = offers::pdfTranslate(QStringLiteral("order_accounting_pdf_viewer_title"),
                                                core::AppSettings::instance().locale());
    exported.workOrderLabel = workOrder;
    exported.filePath = path;
    co_return exported;
}

} // namespace features::orders
