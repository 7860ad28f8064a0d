/*
 * Takes a logo from a file dialog through checking, cropping and Base64 encoding, and hands the
 * result to onSelected_. pick() starts the coroutine pickLogo(), where processing_ blocks a second
 * run and each return after it is set clears it again, through setProcessing() or one of the fail
 * methods. The new logo isn't stored here: preview_ changes only in setPreview(), which is left to
 * the owner, so a cancelled or failed run keeps the logo shown before. refresh() derives what is
 * visible from preview_ and processing_.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/offer_company_logo_picker.h"

#include "common/crop_editor/image_crop_editor_labels.h"
#include "common/crop_editor/image_crop_editor_page.h"
#include "common/crop_editor/image_crop_export_config.h"
#include "common/crop_editor/image_file_picker.h"
#include "common/crop_editor/picked_image.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/services/offer_company_logo_service.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// Applied on all four sides of the frame, which leaves 96 - 2 × 12 = 72 px of height for the logo.
constexpr int kFrameInset = 12;
constexpr int kSpinnerSize = 22;

} // namespace

OfferCompanyLogoPicker::OfferCompanyLogoPicker(const QString &labelKey, OnSelected onSelected,
                                               std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , onSelected_(std::move(onSelected))
    , onRemove_(std::move(onRemove))
{
    auto *label = new QLabel;
    VyrelThemeScope::translateLabel(label, labelKey);
    VyrelThemeScope::followTheme(label, [label] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(600).font());
    });
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::foreground);

    auto *inner = new QWidget;
    auto *innerRow = new QHBoxLayout(inner);
    innerRow->setContentsMargins(0, 0, 0, 0);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("logoPreview"));
    image_->setAlignment(Qt::AlignCenter);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("logoEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    VyrelThemeScope::translateLabel(empty_, QStringLiteral("offer_company_profile_logo_empty"));
    VyrelThemeScope::colorLabel(empty_, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::followTheme(empty_, [this] {
        empty_->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    });
    spinner_ = new AppCircularProgress(kSpinnerSize, AppUiColorConstants::accentInk(VyrelThemeScope::isDark()));
    innerRow->addWidget(image_, 1);
    innerRow->addWidget(empty_, 1);
    innerRow->addWidget(spinner_, 0, Qt::AlignCenter);

    // The whole card is the click target. A click during a run still reaches pick(), and
    // pickLogo() drops it.
    auto *card = new DashboardListCard(inner, [this] { pick(); },
                                       QMargins(kFrameInset, kFrameInset, kFrameInset, kFrameInset));
    card->setObjectName(QStringLiteral("logoFrame"));
    card->setFixedHeight(kFrameHeight);
    card->setCursor(Qt::PointingHandCursor);
    frame_ = card;

    remove_ = new AppSecondaryButton(
        [this] {
            if (onRemove_)
                onRemove_();
        },
        LabelTranslation::translate(QStringLiteral("offer_company_profile_logo_remove")), std::nullopt, false, false, 32);
    remove_->setObjectName(QStringLiteral("logoRemove"));
    VyrelThemeScope::followLanguage(remove_, [this] {
        remove_->setText(LabelTranslation::translate(QStringLiteral("offer_company_profile_logo_remove")));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label);
    column->addWidget(frame_);
    column->addWidget(remove_, 0, Qt::AlignRight);
    // Brings the parts into the empty state, with the image, the spinner and the remove button
    // hidden.
    refresh();
}

// Absent and empty bytes both count as no logo in hasLogo(), so either one brings back the empty
// text and hides the remove button.
void OfferCompanyLogoPicker::setPreview(const std::optional<QByteArray> &preview)
{
    preview_ = preview;
    refresh();
}

void OfferCompanyLogoPicker::pick()
{
    DetachedTask::start(pickLogo());
}

QCoro::Task<void> OfferCompanyLogoPicker::pickLogo()
{
    // Tested before the dialog but set only once a file is chosen, so a cancelled dialog has
    // nothing to undo.
    if (processing_)
        co_return;
    const std::optional<QString> file = ImageFilePicker::pick(LabelTranslation::translate(QStringLiteral("offer_company_profile_logo_picker_title")));
    if (!file)
        co_return;
    setProcessing(true);
    // Gives the event loop a turn so that the spinner can be painted before the file is read in
    // one blocking call.
    co_await whileAlive(this, yieldToUi());

    QFile source(*file);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("offer_company_profile_logo_upload_error"));
        co_return;
    }
    // Refused here, with a message, rather than handed to the crop editor or stored: a logo that
    // does not decode would spoil every offer document that shows it, and one of too many pixels
    // would hold the screen. Its size is read from the header; the decoding runs on a worker.
    QCoro::Task<PickedImage::Prepared> preparing = PickedImage::prepare(source.readAll());
    const PickedImage::Prepared picked = co_await whileAlive(this, std::move(preparing));
    // Has a message of its own, built from the original size, so it is tested before the check
    // that turns the other statuses except ready into the unreadable message.
    if (picked.status == PickedImage::Status::tooLarge) {
        failWith(PickedImage::tooLargeMessage(picked.originalSize));
        co_return;
    }
    if (picked.status != PickedImage::Status::ready) {
        fail(QString::fromLatin1(offers::OfferCompanyLogoUnreadableException::kTranslationKey));
        co_return;
    }
    QFuture<std::optional<QByteArray>> cropping =
        ImageCropEditorPage::open(this, ImageCropExportConfig::companyLogo(), picked.bytes, ImageCropEditorLabels::companyLogo());
    const std::optional<QByteArray> cropped = co_await whileAlive(this, std::move(cropping));
    // No result from the editor ends the run without a message, and empty bytes are treated the
    // same way.
    if (!cropped || cropped->isEmpty()) {
        setProcessing(false);
        co_return;
    }
    const Caught<QString> encoded =
        co_await whileAlive(this, caught(offers::OfferCompanyLogoService::instance().encodeLogoBase64(*cropped)));
    if (encoded.error) {
        // The key for causes that have none of their own. The error is rethrown to sort it by
        // type: the two logo exceptions bring their translation key, and the empty last catch
        // leaves this one in place.
        QString key = QStringLiteral("offer_company_profile_logo_upload_error");
        try {
            std::rethrow_exception(encoded.error);
        } catch (const offers::OfferCompanyLogoTooLargeException &e) {
            key = QString::fromLatin1(e.translationKey());
        } catch (const offers::OfferCompanyLogoUnreadableException &e) {
            key = QString::fromLatin1(e.translationKey());
        } catch (...) {
        }
        fail(key);
        co_return;
    }
    // Cleared before the callback, so a setPreview() called from it shows the logo and not the
    // spinner. The encoded value is read only after the error case has returned.
    setProcessing(false);
    if (onSelected_)
        onSelected_(*cropped, *encoded.value);
}

void OfferCompanyLogoPicker::fail(const QString &messageKey)
{
    failWith(LabelTranslation::translate(messageKey));
}

void OfferCompanyLogoPicker::failWith(const QString &message)
{
    setProcessing(false);
    AppSnackBar::show(this, message, AppSnackBarType::alert);
}

void OfferCompanyLogoPicker::setProcessing(bool processing)
{
    processing_ = processing;
    refresh();
}

void OfferCompanyLogoPicker::refresh()
{
    const bool logo = hasLogo();
    spinner_->setVisible(processing_);
    image_->setVisible(!processing_ && logo);
    empty_->setVisible(!processing_ && !logo);
    if (logo) {
        QPixmap pixmap;
        pixmap.loadFromData(*preview_);
        const qreal ratio = devicePixelRatioF();
        // A preview that doesn't decode gives a null pixmap, for which scaling is skipped.
        if (!pixmap.isNull()) {
            // Scaled to device pixels and then tagged with the ratio: at 1.5 the height is 72 ×
            // 1.5 = 108 pixels, drawn 72 px high and sharp. Without the tag it would be drawn 108
            // px high.
            pixmap = pixmap.scaledToHeight(qRound((kFrameHeight - 2 * kFrameInset) * ratio), Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
        }
        image_->setPixmap(pixmap);
    } else {
        image_->clear();
    }
    // Stays visible during a run if there is a logo, but disabled, so the logo can't be removed
    // while its replacement is being prepared.
    remove_->setVisible(logo);
    remove_->setEnabled(!processing_);
}

} // namespace features::settings
