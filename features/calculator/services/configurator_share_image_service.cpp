#include "features/calculator/services/configurator_share_image_service.h"

#include "core/utils/worker_task.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/controllers/configurator_share_pricing.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/services/share_preview_image_processor.h"
#include "features/calculator/widgets/configurator_share_card_stack.h"
#include "features/calculator/widgets/configurator_share_theme_scope.h"
#include "ui/theme/app_ui_color_constants.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace features::calculator {

QByteArray ConfiguratorShareImageService::capturePng(const ConfiguratorSharePricingOverlay &overlay,
                                                     int logicalWidth)
{
    const ConfiguratorShareExportProfile &profile = kConfiguratorShareExportProfile;
    // Declared before the scoped instance that refers to it, so the override is lifted before the
    // copy is destroyed.
    std::unique_ptr<TankConfiguratorController> priced =
        TankConfiguratorController::createDetachedCopy(tankConfigController());
    ConfiguratorSharePricing::applyToController(overlay, *priced);

    // Nothing below returns to the event loop: the copy and the light theme stand in for the
    // real ones only for the widgets made and rendered here.
    const TankConfiguratorController::ScopedInstance pricedConfigurator(*priced);
    const ConfiguratorShareThemeScope lightCards;

    // Declared after both scopes, so the widgets are destroyed while the copy and the light theme
    // are still in force.
    QWidget root;
    // Lets show() below polish and lay out the widgets as if visible without a window appearing.
    root.setAttribute(Qt::WA_DontShowOnScreen);
    ConfiguratorShareThemeScope::mark(&root);
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, AppUiColorConstants::sharePictureBackground());
    palette.setColor(QPalette::WindowText, AppUiColorConstants::sharePictureInk());
    palette.setColor(QPalette::Text, AppUiColorConstants::sharePictureInk());
    root.setPalette(palette);
    root.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ConfiguratorShareCardStack(&root));
    root.setFixedWidth(logicalWidth);
    root.show();
    // Forces the layout now; otherwise it would wait for an event that this function never lets
    // through.
    column->activate();
    // Wrapped text makes the height depend on the width, so the plain size hint is used only when
    // no item has such a dependence.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(logicalWidth)
                                                   : column->totalSizeHint().height();
    root.setFixedHeight(std::max(1, height));
    // Spreads the cards over the height just fixed, before they are rendered.
    column->activate();

    const qreal ratio = profile.pixelRatio;
    // Physical pixels: at width 360 and ratio 3 the image is 1080 wide, and a root 500 high gives
    // 1500 rows.
    QImage capture(int(std::lround(logicalWidth * ratio)), int(std::lround(root.height() * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, render() paints in logical coordinates and still fills the whole image.
    capture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, so it is filled before anything is painted.
    capture.fill(AppUiColorConstants::sharePictureBackground());
    root.render(&capture);
    root.hide();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    capture.save(&buffer, "PNG");
    if (png.isEmpty())
        throw CalculatorStateError("Share preview PNG encoding failed.");
    return png;
}

QCoro::Task<QByteArray> ConfiguratorShareImageService::captureJpeg(ConfiguratorSharePricingOverlay overlay,
                                                                   int logicalWidth)
{
    ShareImageProcessParams params;
    // Finished before the first suspension, so neither override is ever active across an await.
    params.png = capturePng(overlay, logicalWidth);
    params.backgroundArgb = packShareColor(AppUiColorConstants::sharePictureBackground());
    params.profile = kConfiguratorShareExportProfile;

    // Decoding, resizing and encoding a 1976 × 3513 picture would cost the window its frames.
    // Named before it is awaited: GCC 12 mishandles the lambda of a `co_return co_await`.
    QCoro::Task<QByteArray> encoding = runOnWorker([params = std::move(params)] { return processSharePreviewPng(params); });
    QByteArray jpeg = co_await std::move(encoding);
    co_return jpeg;
}

} // namespace features::calculator
