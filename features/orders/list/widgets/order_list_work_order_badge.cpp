/*
 * Draws a work-order number, with an optional revision line beneath or beside it, centred on a
 * rounded block filled with the theme's colour. The constructor stores the options and an
 * accessible name; sizeHint() and paintEvent() then each measure the text with workOrderFont(), so
 * their fonts, weights and inline gap must stay the same or the text stops fitting the size that
 * was asked for. Colours are read at each paint.
 */
#include "features/orders/list/widgets/order_list_work_order_badge.h"

#include "features/orders/list/order_list_badge_styles.h"
#include "features/orders/list/order_list_card_display.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace features::orders {

namespace {

constexpr qreal kWorkOrderDefaultRadius = 8;
constexpr qreal kWorkOrderInlineGap = 4;
const QMargins kWorkOrderDefaultPadding(8, 5, 8, 5);

QFont workOrderFont(qreal size, int weight)
{
    QFont font = VyrelThemeScope::current().typography.step(4).withWeight(weight).font();
    // Rounds to whole pixels and stays at 1 or more, because QFont rejects a pixel size of zero or
    // less.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

} // namespace

OrderListWorkOrderBadge::OrderListWorkOrderBadge(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("orderWorkOrderBadge"));
    // Presses and hovering go through to the widget behind, such as the card that carries the
    // badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Read from options_, since the parameter has already been moved from.
    QString accessible = options_.value.number;
    if (options_.value.revisionLine)
        accessible += QLatin1Char(' ') + *options_.value.revisionLine;
    setAccessibleName(accessible);
}

QMargins OrderListWorkOrderBadge::padding() const
{
    return options_.padding.value_or(kWorkOrderDefaultPadding);
}

QPointF OrderListWorkOrderBadge::contentOffset() const
{
    return OrderListConstants::workOrderBadgeNumberOpticalOffset(options_.numberFontSize);
}

// Inline widths add up, stacked ones take the wider line. With a number 40 wide and a revision 52
// wide, the default padding gives 40 + 4 + 52 + 16 = 112 inline and 52 + 16 = 68 stacked. Rounding
// up keeps fractional advances from being cut.
QSize OrderListWorkOrderBadge::sizeHint() const
{
    const QFontMetricsF number(workOrderFont(options_.numberFontSize, 700));
    const QFontMetricsF revision(workOrderFont(options_.revisionFontSize, 600));
    qreal width = number.horizontalAdvance(options_.value.number);
    qreal height = number.height();
    if (options_.value.revisionLine) {
        const qreal lineWidth = revision.horizontalAdvance(*options_.value.revisionLine);
        if (options_.isInline) {
            width += kWorkOrderInlineGap + lineWidth;
        } else {
            width = qMax(width, lineWidth);
            height += revision.height();
        }
    }
    const QMargins m = padding();
    return QSize(qCeil(width) + m.left() + m.right(), qCeil(height) + m.top() + m.bottom());
}

void OrderListWorkOrderBadge::paintEvent(QPaintEvent *)
{
    const AppTintedBadgeColors colors = OrderListWorkOrderBadgeStyle::colors(VyrelThemeScope::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = options_.cornerRadius.value_or(kWorkOrderDefaultRadius);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(shape, colors.background);

    const QFont numberFont = workOrderFont(options_.numberFontSize, 700);
    const QFont revisionFont = workOrderFont(options_.revisionFontSize, 600);
    const QFontMetricsF number(numberFont);
    const QFontMetricsF revision(revisionFont);
    // The optical offset moves the text alone; the block behind it still fills the whole widget.
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(padding())).translated(contentOffset());
    p.setPen(colors.text);
    const std::optional<QString> &line = options_.value.revisionLine;
    if (options_.isInline) {
        p.setFont(numberFont);
        const qreal numberWidth = number.horizontalAdvance(options_.value.number);
        p.drawText(QRectF(inner.left(), inner.top(), numberWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   options_.value.number);
        // The number keeps its full width and the revision gets what is left after the gap, so in
        // a narrow badge the revision is shortened first.
        if (line) {
            p.setFont(revisionFont);
            const qreal left = inner.left() + numberWidth + kWorkOrderInlineGap;
            p.drawText(QRectF(left, inner.top(), inner.right() - left, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       revision.elidedText(*line, Qt::ElideRight, inner.right() - left));
        }
        return;
    }
    // Both lines are centred as one group: in an inner height of 40, lines of 20 and 12 start 4
    // below the top and the revision follows at 24.
    const qreal contentHeight = number.height() + (line ? revision.height() : 0);
    const qreal top = inner.top() + (inner.height() - contentHeight) / 2;
    p.setFont(numberFont);
    p.drawText(QRectF(inner.left(), top, inner.width(), number.height()), Qt::AlignCenter,
               number.elidedText(options_.value.number, Qt::ElideRight, inner.width()));
    if (line) {
        p.setFont(revisionFont);
        p.drawText(QRectF(inner.left(), top + number.height(), inner.width(), revision.height()), Qt::AlignCenter,
                   revision.elidedText(*line, Qt::ElideRight, inner.width()));
    }
}

} // namespace features::orders
