/*
 * Turns an order into a workshop PDF file. An export first checks the signed-in user's rights,
 * then fixes the file name and viewer title, gathers the document's input, has a worker build the
 * bytes and finally writes them to disk. The input is complete before the worker starts, so the
 * page building reads one finished, constant object.
 */
#include "features/orders/documents/order_workshop_pdf_service.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/text_parsing_helpers.h"
#include "core/utils/ui_yield.h"
#include "core/utils/worker_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/services/tank_isometric_png_renderer.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/orders/documents/order_workshop_sheet_service.h"
#include "features/orders/documents/parts/order_workshop_pdf_document.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/orders/documents/order_workshop_pdf_policy.h"

#include <QFileInfo>

#include <memory>

namespace features::orders {

namespace {

QCoro::Task<OrderWorkshopPdfInput> prepareWorkshopInput(Order order)
{
    OrderWorkshopPdfInput input;
    input.languageCode = core::AppSettings::instance().locale();
    input.fonts = loadOrderPdfFonts();
    input.branding = co_await offers::PdfGenerationService::loadBrandingForActiveTenant();
    auto loading = OrderWorkshopSheetService::load(order);
    OrderWorkshopSheetData sheet = co_await loading;
    // This refers into the local sheet, which lives in the coroutine's frame and so outlasts the
    // wait for the drawing. The layout is moved out of the sheet only afterwards.
    const calculator::TankParametersModel &tank = sheet.tankParameters;
    input.isometricDrawing = co_await calculator::TankIsometricPngRenderer::draw(tank.h(), tank.a(), tank.b(), {});
    input.isStainless = order.isStainless;
    input.activeRevisionNumber = order.activeRevisionNumber;
    input.layout = std::move(sheet.layout);
    co_return input;
}

} // namespace

QString buildOrderWorkshopPdfFileName(const Order &order, const QString &languageCode)
{
    const QString joined = QStringLiteral("WO-") + OrderWorkOrderDisplay::fileNameToken(order) + QLatin1Char(' ')
        + order.customerTitle.trimmed() + QLatin1Char(' ') + core::LocaleNumberHelper::format(languageCode, order.volume)
        + QStringLiteral("m3");
    // The extension is added after sanitising, so the clean-up sees only the joined name.
    return core::TextParsingHelpers::sanitizeFileName(joined) + QStringLiteral(".pdf");
}

QCoro::Task<QByteArray> OrderWorkshopPdfService::generatePdfBytes(Order order)
{
    // Named, not a temporary of the co_await expression: GCC 12 destroys those twice.
    auto prepared = prepareWorkshopInput(std::move(order));
    const auto input = std::make_shared<const OrderWorkshopPdfInput>(co_await prepared);
    co_await core::yieldToUi();
    // The lambda holds its own share of the input, which keeps it alive for the worker whatever
    // happens to this coroutine's frame.
    auto work = [input] { return OrderWorkshopPdfDocument::build(*input); };
    QByteArray bytes = co_await core::runOnWorker(std::move(work));
    co_return bytes;
}

QCoro::Task<std::optional<OrderPdfExport>> OrderWorkshopPdfService::exportPdf(Order order)
{
    // Must stay ahead of the generation, because generatePdfBytes would build the document for
    // anyone.
    if (!OrderWorkshopPdfPolicy::canGenerateWorkshopPdf(order, auth::AuthController::instance().currentUser()))
        co_return std::nullopt;
    const QString languageCode = core::AppSettings::instance().locale();
    const QString fileName = buildOrderWorkshopPdfFileName(order, languageCode);
    QString title = offers::pdfTranslate(QStringLiteral("order_workshop_pdf_viewer_title"), languageCode);
    title.replace(QStringLiteral("{number}"), OrderWorkOrderDisplay::localizedLabel(order));
    // The order is moved away here, so the file name and the title, which both read it, have to be
    // made before this line.
    auto generating = generatePdfBytes(std::move(order));
    const QByteArray bytes = co_await generating;
    const QString path = writeOrderPdf(fileName, bytes);
    OrderPdfExport exported;
    // Taken from the path that was written rather than from the requested name, so the two
    // reported values agree.
    exported.fileName = QFileInfo(path).fileName();
    exported.viewerTitle = title;
    exported.filePath = path;
    co_return exported;
}

} // namespace features::orders
