/*
 * Builds the shared pieces of the cards as new widgets without a parent, which the caller must
 * place in a layout or another owner. The caption follows the theme by itself, and
 * rateAndAmountPanel() stacks the caller's widgets around a divider.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"

#include "common/widgets/app_list_divider.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

#include <QVBoxLayout>

namespace features::offers {

QMargins PaCardParts::contentInsets()
{
    const int inset = PriceAdjustmentConstants::kCardInset;
    return QMargins(inset, inset, inset, inset);
}

QLabel *PaCardParts::caption()
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    VyrelThemeScope::followTheme(label, [label] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        label->setFont(theme.typography.step(4).withSize(11).withWeight(400).font());
        // Starts from the label's own palette so that only the text colour changes and the other
        // roles stay.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
        label->setPalette(palette);
    });
    return label;
}

QWidget *PaCardParts::divider()
{
    auto *line = new AppListDivider;
    line->setObjectName(QStringLiteral("paDivider"));
    return line;
}

QWidget *PaCardParts::rateAndAmountPanel(const QString &titleKey, QWidget *rate, QLabel *description, QWidget *amount)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(contentInsets());
    // The default spacing is off, so the gaps are exactly the 12, 12 and 8 px added below.
    column->setSpacing(0);
    // Adding a widget to this column makes it a child of content, so rate, description and amount
    // live as long as it does.
    column->addWidget(rate);
    column->addSpacing(12);
    column->addWidget(divider());
    column->addSpacing(12);
    column->addWidget(description);
    column->addSpacing(8);
    column->addWidget(amount);
    return new PaSectionPanel(titleKey, content);
}

} // namespace features::offers
