/*
 * Draws a rounded, tinted badge with one line of centred text. The size hints and the painting
 * measure with the same font and horizontal padding, so a badge given its hinted width shows its
 * whole label and a narrower one elides it. Colours come from a function called at each paint.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QPainterPath>

namespace features::offers {

namespace {

constexpr int kHorizontalPadding = 7;
constexpr int kVerticalPadding = 3;
constexpr qreal kRadius = 6;

QFont badgeFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(600).font();
}

} // namespace

OfferVyrelTintedBadge::OfferVyrelTintedBadge(const QString &label, Colors colors, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , colors_(std::move(colors))
{
    // Maximum keeps a badge from growing wider than its text; an owner that wants it to fill a
    // column sets another policy afterwards.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Calls the stored function each time and caches nothing, so a colour function that reads the
// theme gives the new colours at the next repaint. The function must not be empty.
AppTintedBadgeColors OfferVyrelTintedBadge::currentColors() const
{
    return colors_();
}

QSize OfferVyrelTintedBadge::sizeHint() const
{
    // Rounded up: eliding compares the text's fractional width with the box.
    const QFontMetricsF m(badgeFont());
    // A label 30.2 wide gives 31 + 14 = 45, and painting takes the 14 off again, leaving 31 for
    // the text.
    return QSize(qCeil(m.horizontalAdvance(label_)) + 2 * kHorizontalPadding,
                 qCeil(m.height()) + 2 * kVerticalPadding);
}

QSize OfferVyrelTintedBadge::minimumSizeHint() const
{
    const QFontMetricsF m(badgeFont());
    return QSize(qMin(sizeHint().width(), qCeil(m.horizontalAdvance(QStringLiteral("W…"))) + 2 * kHorizontalPadding),
                 sizeHint().height());
}

void OfferVyrelTintedBadge::paintEvent(QPaintEvent *)
{
    const AppTintedBadgeColors colors = currentColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, colors.background);
    const QFont font = badgeFont();
    p.setFont(font);
    p.setPen(colors.text);
    const QRect inner = rect().adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    p.drawText(inner, Qt::AlignCenter,
               QFontMetrics(font).elidedText(label_, Qt::ElideRight, inner.width()));
}

} // namespace features::offers
