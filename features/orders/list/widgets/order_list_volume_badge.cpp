/*
 * Paints an order's volume as a figure with a smaller m³ line beneath it on a tinted rounded tile.
 * The size hint and the painting take their fonts from the same two helpers, so the reserved
 * height matches the lines drawn at full size. Fonts and colours are read from the theme at each
 * use and not stored.
 */
#include "features/orders/list/widgets/order_list_volume_badge.h"

#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace features::orders {

namespace {

constexpr qreal kVolumeBadgeRadius = 8;
constexpr int kVolumeBadgeInset = 4;

QFont volumeFigureFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(400).font();
}

QFont volumeUnitFont()
{
    QFont font = VyrelThemeScope::current().typography.step(4).withSize(9).withWeight(300).font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.35);
    return font;
}

} // namespace

OrderListVolumeBadge::OrderListVolumeBadge(const QString &volumeText, QWidget *parent)
    : QWidget(parent)
    , volume_(volumeText)
{
    setObjectName(QStringLiteral("orderVolumeBadge"));
    setAccessibleName(volumeText + QStringLiteral(" m³"));
    // Clicks and hovering pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrderListVolumeBadge::sizeHint() const
{
    const QFontMetricsF figure(volumeFigureFont());
    const QFontMetricsF unit(volumeUnitFont());
    // For line heights of 15.6 and 11.2 the sum 26.8 rounds up to 27, and an inset of 4 at top and
    // bottom makes 35; kMinHeight applies when it is larger.
    return QSize(width() > 0 ? width() : kWidth, qMax(kMinHeight, qCeil(figure.height() + unit.height()) + 2 * kVolumeBadgeInset));
}

void OrderListVolumeBadge::paintEvent(QPaintEvent *)
{
    const AppTintedBadgeColors colors = AppListBadgeColors::volume(VyrelThemeScope::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kVolumeBadgeRadius, kVolumeBadgeRadius);
    p.fillPath(shape, colors.background);

    // A local copy, because the loop below reduces its pixel size, stopping at 7 even if the text
    // is still too wide. The loop needs a font sized in pixels: pixelSize() is -1 for one sized in
    // points.
    QFont figureFont = volumeFigureFont();
    const QRectF inner = QRectF(rect()).adjusted(kVolumeBadgeInset, kVolumeBadgeInset, -kVolumeBadgeInset, -kVolumeBadgeInset);
    // Shrunk until the figure fits on its line.
    while (QFontMetricsF(figureFont).horizontalAdvance(volume_) > inner.width() && figureFont.pixelSize() > 7)
        figureFont.setPixelSize(figureFont.pixelSize() - 1);
    const QFont unitFont = volumeUnitFont();
    // Measured after the shrinking, so a reduced figure is centred by its real height.
    const QFontMetricsF figure(figureFont);
    const QFontMetricsF unit(unitFont);
    // Centres both lines as one block: an inner height of 32 with lines of 15 and 11 leaves 6, so
    // the figure starts 3 below the inset and the unit follows 15 further down.
    const qreal top = inner.top() + (inner.height() - figure.height() - unit.height()) / 2;
    p.setFont(figureFont);
    p.setPen(colors.text);
    p.drawText(QRectF(inner.left(), top, inner.width(), figure.height()), Qt::AlignCenter, volume_);
    p.setFont(unitFont);
    p.setPen(AppListBadgeColors::orderVolumeUnit(VyrelThemeScope::isDark()));
    p.drawText(QRectF(inner.left(), top + figure.height(), inner.width(), unit.height()), Qt::AlignCenter, QStringLiteral("m³"));
}

} // namespace features::orders
