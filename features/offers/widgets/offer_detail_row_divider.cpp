/*
 * Paints a one-pixel line across a row, indented by 16 px on the leading side only.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_detail_row_divider.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::offers {

namespace {
constexpr int kDividerIndent = 16;
} // namespace

OfferDetailRowDivider::OfferDetailRowDivider(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setFixedHeight(1);
}

void OfferDetailRowDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // At a width of 300 the line covers 16 to 300 in a left-to-right layout and 0 to 284 in a
    // right-to-left one.
    const int start = layoutDirection() == Qt::LeftToRight ? kDividerIndent : 0;
    p.fillRect(QRect(start, 0, width() - kDividerIndent, 1),
               AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
}

} // namespace features::offers
