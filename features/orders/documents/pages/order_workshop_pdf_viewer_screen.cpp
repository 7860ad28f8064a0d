/*
 * Builds the widget that shows one order PDF from a local path, with two header buttons that open
 * it on the computer or share it. The constructor makes the buttons first, hands them to the
 * header, hands the header to the scaffold, and lays out only the scaffold. relabel() runs once at
 * the end of construction and is also the callback given to followLanguage. The actions themselves
 * live in common::PdfViewerActions, which gets the stored path, name and button pointers.
 */
#include "features/orders/documents/pages/order_workshop_pdf_viewer_screen.h"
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
    auto *open = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { openOnComputer(); });
    open->setObjectName(QStringLiteral("orderPdfOpenOnComputer"));
    openButton_ = open;
    auto *shareButton = new common::VyrelButton(common::VyrelButton::Variant::ghost, QString(), [this] { share(); });
    shareButton->setObjectName(QStringLiteral("orderPdfShare"));
    shareButton_ = shareButton;
    // The title and subtitle come from the members, because the parameters were already moved from
    // in the initializer list.
    header_ = new ui::AppNestedPageHeader(title_, subtitle_, {open, shareButton}, true,
                                          [this] { ui::AppNavigator::popRouteOf(this); });
    scaffold_ = new common::AppPdfViewerScaffold(filePath_, header_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // Comes after both button members are set, since relabel() passes them on.
    relabel();
    ui::VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void OrderWorkshopPdfViewerScreen::relabel()
{
    common::PdfViewerActions::relabel(openButton_, shareButton_);
}

void OrderWorkshopPdfViewerScreen::openOnComputer()
{
    // The copy in Downloads is made from this screen's own file, so what opens is exactly the
    // document just exported.
    common::PdfViewerActions::openOnComputer(this, fileName_, filePath_);
}

void OrderWorkshopPdfViewerScreen::share()
{
    // The path goes before the name here, the reverse of openOnComputer(). Both are QString, so
    // the compiler will not catch a swap.
    common::PdfViewerActions::share(this, shareButton_, filePath_, fileName_);
}

} // namespace features::orders
