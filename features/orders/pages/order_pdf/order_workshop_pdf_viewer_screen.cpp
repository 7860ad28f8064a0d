/*
 * Shows one PDF file in a viewer scaffold, under a header with a back action and two buttons: open
 * on the computer and share. The constructor builds the buttons first, then the header that holds
 * them, then the scaffold that holds the header. Labels are filled in by relabel(), at the start
 * and again through the language callback. Both actions work on filePath_ and report failures in a
 * snack bar, so the screen stays open.
 */
#include "features/orders/pages/order_pdf/order_workshop_pdf_viewer_screen.h"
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
#include <QVBoxLayout>

namespace features::orders {

using core::LabelTranslation;

OrderWorkshopPdfViewerScreen::OrderWorkshopPdfViewerScreen(QString filePath, QString fileName, QString title,
                                                           QString subtitle, QWidget *parent)
    : QWidget(parent),
      filePath_(std::move(filePath)),
      fileName_(std::move(fileName)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle))
{
    // Created without text; relabel() below is the one place that sets it.
    auto *open = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { openOnComputer(); });
    open->setObjectName(QStringLiteral("orderPdfOpenOnComputer"));
    openButton_ = open;
    auto *shareButton = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { share(); });
    shareButton->setObjectName(QStringLiteral("orderPdfShare"));
    shareButton_ = shareButton;
    header_ = new ui::AppNestedPageHeader(title_, subtitle_, {open, shareButton}, true,
                                          [this] { ui::AppNavigator::popRouteOf(this); });
    scaffold_ = new common::AppPdfViewerScaffold(filePath_, header_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // Must come after both button pointers are set, because relabel() uses them unchecked.
    relabel();
    ui::VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void OrderWorkshopPdfViewerScreen::relabel()
{
    const QString openText = LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_tooltip"));
    // The cast relies on the constructor having stored a VyrelButton here; setToolTip needs no
    // cast.
    static_cast<common::VyrelButton *>(openButton_)->setText(openText);
    openButton_->setToolTip(openText);
    const QString shareText = LabelTranslation::translate(QStringLiteral("pdf_share_tooltip"));
    static_cast<common::VyrelButton *>(shareButton_)->setText(shareText);
    shareButton_->setToolTip(shareText);
}

void OrderWorkshopPdfViewerScreen::openOnComputer()
{
    // The copy in Downloads is made from this screen's own file, so what opens is exactly the
    // document just exported.
    try {
        common::LocalPdfFileService::openOnComputer(fileName_, filePath_);
    } catch (const std::exception &error) {
        // The technical cause goes to the log only, while the user gets the translated message.
        qDebug().noquote() << QStringLiteral("PDF open on computer failed: ") + QString::fromUtf8(error.what());
        common::AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_error")),
                                  common::AppSnackBarType::alert);
    }
}

void OrderWorkshopPdfViewerScreen::share()
{
    const QRect anchor = common::sharePositionOriginOf(shareButton_);
    Q_UNUSED(anchor); // the desktop's channel saves a copy where the user chooses; no anchor needed
    // Stays null as long as nothing went wrong; both the unavailable result and an exception fill
    // it.
    QString failure;
    try {
        const auto channel = engine::ChannelRegistry::instance().lookup<plugins::ShareChannel>(
            QString::fromLatin1(plugins::channels::kShare));
        // Only `unavailable` counts as a failure; any other result ends without a message.
        if (channel->shareFiles({filePath_}, fileName_) == plugins::ShareResult::unavailable)
            failure = QStringLiteral("unavailable");
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tests for null, not for empty, so an exception with an empty text still brings up the
    // message.
    if (!failure.isNull())
        common::AppSnackBar::show(this,
                                  LabelTranslation::translate(QStringLiteral("pdf_share_error")) + QStringLiteral(": ")
                                      + failure,
                                  common::AppSnackBarType::alert);
}

} // namespace features::orders
