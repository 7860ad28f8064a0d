/*
 * Paints a short label on a rounded, tinted box and shortens it with an ellipsis when space is
 * tight. The size hint, the minimum size and the painting use the same font and side padding, so a
 * badge at its hinted width shows the whole label.
 */
#include "common/widgets/app_vyrel_tinted_badge.h"


#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QPainterPath>

namespace common {

namespace {

constexpr int kTintedBadgeHorizontalPadding = 7;
constexpr int kTintedBadgeVerticalPadding = 3;
constexpr qreal kTintedBadgeRadius = 6;

QFont tintedBadgeFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(600).font();
}

} // namespace

AppVyrelTintedBadge::AppVyrelTintedBadge(const QString &label, Colors colors, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , colors_(std::move(colors))
{
    // Maximum lets a layout squeeze the badge below its hint but not stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
    // Presses on the badge go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AppTintedBadgeColors AppVyrelTintedBadge::currentColors() const
{
    // The function must be set, as calling an empty std::function throws.
    return colors_();
}

QSize AppVyrelTintedBadge::sizeHint() const
{
    // Rounded up: eliding compares the text's fractional width with the box.
    const QFontMetricsF m(tintedBadgeFont());
    // A label 30.2 wide takes 31 + 14 = 45.
    return QSize(qCeil(m.horizontalAdvance(label_)) + 2 * kTintedBadgeHorizontalPadding,
                 qCeil(m.height()) + 2 * kTintedBadgeVerticalPadding);
}

QSize AppVyrelTintedBadge::minimumSizeHint() const
{
    const QFontMetricsF m(tintedBadgeFont());
    // Room for one wide letter and the ellipsis, or for the whole label if that needs less.
    return QSize(qMin(sizeHint().width(), qCeil(m.horizontalAdvance(QStringLiteral("W…"))) + 2 * kTintedBadgeHorizontalPadding),
                 sizeHint().height());
}

void AppVyrelTintedBadge::paintEvent(QPaintEvent *)
{
    const AppTintedBadgeColors colors = currentColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kTintedBadgeRadius, kTintedBadgeRadius);
    p.fillPath(shape, colors.background);
    const QFont font = tintedBadgeFont();
    p.setFont(font);
    p.setPen(colors.text);
    // Only the sides are padded here. The vertical padding is part of the height, and centring
    // shares it out.
    const QRect inner = rect().adjusted(kTintedBadgeHorizontalPadding, 0, -kTintedBadgeHorizontalPadding, 0);
    p.drawText(inner, Qt::AlignCenter,
               QFontMetrics(font).elidedText(label_, Qt::ElideRight, inner.width()));
}

} // namespace common
