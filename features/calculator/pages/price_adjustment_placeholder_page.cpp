/*
 * Lays out a nested page with a translated title and one wrapped, muted message, and neither reads
 * nor changes any configurator state.
 */
#include "features/calculator/pages/price_adjustment_placeholder_page.h"

#include "core/localization/label_translation.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::calculator {

PriceAdjustmentPlaceholderPage::PriceAdjustmentPlaceholderPage(QWidget *parent)
    : QWidget(parent)
{
    auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, nullptr);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("price_adjustment_title"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // The wide top margin sets the message well below the upper edge of the body.
    column->setContentsMargins(24, 96, 24, 24);
    auto *message = new QLabel;
    message->setObjectName(QStringLiteral("placeholderMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setFont(VyrelThemeScope::current().typography.step(4).withSize(15).font());
    VyrelThemeScope::colorLabel(message, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::translateLabel(message, QStringLiteral("price_adjustment_placeholder_message"));
    column->addWidget(message, 0, Qt::AlignTop);
    // Takes the height left under the message, which therefore stays at the top when the window
    // grows.
    column->addStretch(1);

    auto *frame = new QVBoxLayout(this);
    // Without margins the scaffold fills the whole page; the spacing of the text comes from the
    // body's own column.
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, header));
}

} // namespace features::calculator
