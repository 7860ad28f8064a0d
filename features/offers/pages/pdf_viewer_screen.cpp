/*
 * Assembles a PDF page from a shared viewer scaffold, a nested page header and one or two action
 * buttons. The constructor creates the buttons and header with empty texts, and relabel then fills
 * them in, both at once and after each language change. The button handlers forward to the shared
 * PDF actions with the stored path and name.
 */
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/features_namespace.h"

#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "common/pdf/pdf_viewer_actions.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::offers {

using core::LabelTranslation;

// The string arguments are moved into the members, so the body must read the members and not the
// parameters.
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
    // Without sharing, shareButton_ stays null and only the open button goes into the header.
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
    // Must come after the header and the buttons exist, since it writes to them directly.
    relabel();
    ui::VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

// Starts from a fresh translation each time, so the placeholder is there to replace: "Offer
// {number}" with id "1042" becomes "Offer 1042". The share button passed on may be null.
void PdfViewerScreen::relabel()
{
    QString title = LabelTranslation::translate(QStringLiteral("offer_detail_title"));
    title.replace(QStringLiteral("{number}"), offerId_);
    header_->titleLabel()->setText(title);
    common::PdfViewerActions::relabel(openButton_, shareButton_);
}

// Here the name comes before the path, while share takes the path first. Both are strings, so the
// compiler would not notice a swap.
void PdfViewerScreen::openOnComputer()
{
    common::PdfViewerActions::openOnComputer(this, fileName_, filePath_);
}

// Reached only through the share button, so shareButton_ is set whenever this runs.
void PdfViewerScreen::share()
{
    common::PdfViewerActions::share(this, shareButton_, filePath_, fileName_);
}

} // namespace features::offers
