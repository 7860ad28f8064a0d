#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/features_namespace.h"

#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "common/pdf/local_pdf_file_service.h"
#include "common/pdf/share_position_origin.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/share_channel.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::offers {

using core::LabelTranslation;

PdfViewerScreen::PdfViewerScreen(QString filePath, QString offerId, QString fileName, bool showShare,
                                 QWidget *parent)
    : QWidget(parent),
      filePath_(std::move(filePath)),
      offerId_(std::move(offerId)),
      fileName_(std::move(fileName)),
      showShare_(showShare)
{
    auto *open = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { openOnComputer(); });
    open->setObjectName(QStringLiteral("pdfOpenOnComputer"));
    openButton_ = open;
    QList<QWidget *> actions{open};
    if (showShare_) {
        auto *shareButton = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { share(); });
        shareButton->setObjectName(QStringLiteral("pdfShare"));
        shareButton_ = shareButton;
        actions << shareButton;
    }
    header_ = new ui::AppNestedPageHeader(QString(), std::nullopt, actions, true,
                                          [this] { ui::AppNavigator::popRouteOf(this); });
    scaffold_ = new common::AppPdfViewerScaffold(filePath_, header_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    relabel();
    ui::VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void PdfViewerScreen::relabel()
{
    QString title = LabelTranslation::translate(QStringLiteral("offer_detail_title"));
    title.replace(QStringLiteral("{number}"), offerId_);
    header_->titleLabel()->setText(title);
    const QString openText = LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_tooltip"));
    static_cast<common::VyrelButton *>(openButton_)->setText(openText);
    openButton_->setToolTip(openText);
    if (shareButton_) {
        const QString shareText = LabelTranslation::translate(QStringLiteral("pdf_share_tooltip"));
        static_cast<common::VyrelButton *>(shareButton_)->setText(shareText);
        shareButton_->setToolTip(shareText);
    }
}

void PdfViewerScreen::openOnComputer()
{
    try {
        common::LocalPdfFileService::openOnComputer(fileName_, filePath_);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PDF open on computer failed: ") + QString::fromUtf8(error.what());
        common::AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_error")),
                                  common::AppSnackBarType::alert);
    }
}

void PdfViewerScreen::share()
{
    const QRect anchor = common::sharePositionOriginOf(shareButton_);
    Q_UNUSED(anchor); // the desktop's channel saves a copy where the user chooses; no anchor needed
    QString failure;
    try {
        const auto channel = engine::ChannelRegistry::instance().lookup<plugins::ShareChannel>(
            QString::fromLatin1(plugins::channels::kShare));
        if (channel->shareFiles({filePath_}, fileName_) == plugins::ShareResult::unavailable)
            failure = QStringLiteral("unavailable");
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        common::AppSnackBar::show(this,
                                  LabelTranslation::translate(QStringLiteral("pdf_share_error")) + QStringLiteral(": ")
                                      + failure,
                                  common::AppSnackBarType::alert);
}

} // namespace features::offers
