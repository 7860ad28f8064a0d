/*
 * Runs one share from the overlay to the share channel: the image service renders the cards to
 * JPEG and the bytes go on with the anchor rectangle. Standard exceptions on the way are logged
 * and shown as a toast.
 */
#include "features/calculator/controllers/configurator_share_controller.h"

#include "common/pdf/share_position_origin.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/ui_yield.h"
#include "features/calculator/constants/configurator_share_export_profile.h"
#include "features/calculator/services/configurator_share_files.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace features::calculator {

QCoro::Task<void> ConfiguratorShareController::shareMobilePortraitPreview(QWidget *context,
                                                                          ConfiguratorSharePricingOverlay overlay)
{
    const QPointer<QWidget> mounted(context);
    // Taken before the first suspension, while the context is sure to exist.
    const QRect anchor = sharePositionOriginOf(context);
    co_await yieldToUi();
    if (!mounted)
        co_return;

    std::exception_ptr failure;
    try {
        const QByteArray jpeg =
            co_await imageService_.captureJpeg(overlay, kConfiguratorShareExportProfile.logicalWidth);
        co_await ConfiguratorShareFiles::shareJpegBytes(jpeg, anchor);
    } catch (const std::exception &error) {
        qDebug().noquote() << "ConfiguratorShareController: share failed:" << error.what();
        failure = std::current_exception();
    }
    // Once the capture has begun, a vanished context no longer stops the share; it only suppresses
    // the toast.
    if (!failure || !mounted)
        co_return;
    AppSnackBar::show(mounted, LabelTranslation::translate(QStringLiteral("configurator_share_preview_error")),
                      AppSnackBarType::alert);
}

} // namespace features::calculator
