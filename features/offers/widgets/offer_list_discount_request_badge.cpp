/*
 * Measures and paints a small rounded chip whose text is translated from its status. Size hints,
 * heightForWidth() and painting share one font and one padding, and the last two also share
 * wrappedLines(), so the height a layout reserves matches the lines that are drawn. A language
 * change renews the accessible name, the geometry and the picture.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_list_discount_request_badge.h"

#include "core/localization/label_translation.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace features::offers {

namespace {

constexpr int kHorizontalPadding = 7;
constexpr int kVerticalPadding = 3;
constexpr qreal kRadius = 6;
constexpr int kMaxLines = 2;

QFont badgeFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(500).font();
}

// The label broken into at most two lines for `innerWidth`, the second elided.
QStringList wrappedLines(const QString &label, int innerWidth)
{
    const QFontMetrics m(badgeFont());
    // A width of zero or less, as in a chip narrower than its padding, leaves the label unbroken
    // instead of eliding it to nothing.
    if (innerWidth <= 0 || m.horizontalAdvance(label) <= innerWidth)
        return {label};
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    int taken = 0;
    for (; taken < words.size(); ++taken) {
        const QString candidate = first.isEmpty() ? words.at(taken) : first + QLatin1Char(' ') + words.at(taken);
        // The first word is accepted even when it is too wide, so the first line gets a word and
        // is elided below. With a width of 50, words of 30, 25 and 20 and a space of 3, the second
        // word would make 58, so it starts the next line; that line takes 25 + 3 + 20 = 48.
        if (!first.isEmpty() && m.horizontalAdvance(candidate) > innerWidth)
            break;
        first = candidate;
    }
    QStringList lines{m.elidedText(first, Qt::ElideRight, innerWidth)};
    if (taken < words.size() && lines.size() < kMaxLines)
        lines << m.elidedText(words.mid(taken).join(QLatin1Char(' ')), Qt::ElideRight, innerWidth);
    return lines;
}

} // namespace

OfferListDiscountRequestBadge::OfferListDiscountRequestBadge(DiscountRequestListBadgeStatus status, QWidget *parent)
    : QWidget(parent)
    , status_(status)
{
    setObjectName(QStringLiteral("offerListDiscountRequestBadge"));
    // Mouse events pass through to the widget behind, so the chip does not swallow a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chip may shrink below its one-line width but does not grow beyond it; its height then
    // follows from the width through heightForWidth().
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    VyrelThemeScope::followLanguage(this, [this] {
        // The accessible name is a stored copy and must be set again, and a new translation can
        // have another width, hence the geometry update.
        setAccessibleName(label());
        updateGeometry();
        update();
    });
}

QString OfferListDiscountRequestBadge::labelKey(DiscountRequestListBadgeStatus status)
{
    switch (status) {
    case DiscountRequestListBadgeStatus::pending: return QStringLiteral("discount_request_pending_badge");
    case DiscountRequestListBadgeStatus::accepted: return QStringLiteral("discount_request_accepted_badge");
    case DiscountRequestListBadgeStatus::rejected: return QStringLiteral("discount_request_rejected_badge");
    }
    // Reached only by a value outside the cases above; it falls back to the pending label.
    return QStringLiteral("discount_request_pending_badge");
}

QString OfferListDiscountRequestBadge::label() const
{
    return LabelTranslation::translate(labelKey(status_));
}

AppTintedBadgeColors OfferListDiscountRequestBadge::currentColors() const
{
    return OfferListDiscountRequestBadgeStyle::colors(status_);
}

QSize OfferListDiscountRequestBadge::sizeHint() const
{
    const QFontMetrics m(badgeFont());
    return QSize(m.horizontalAdvance(label()) + 2 * kHorizontalPadding, m.height() + 2 * kVerticalPadding);
}

QSize OfferListDiscountRequestBadge::minimumSizeHint() const
{
    const QFontMetrics m(badgeFont());
    const int narrowest = m.horizontalAdvance(QStringLiteral("W…")) + 2 * kHorizontalPadding;
    // A label shorter than the sample text must not get a minimum above its own preferred width.
    return QSize(std::min(sizeHint().width(), narrowest), sizeHint().height());
}

int OfferListDiscountRequestBadge::heightForWidth(int width) const
{
    const QFontMetrics m(badgeFont());
    const int lines = int(wrappedLines(label(), width - 2 * kHorizontalPadding).size());
    // With a font height of 12, one line needs 12 + 6 = 18 px and two lines need 30.
    return lines * m.height() + 2 * kVerticalPadding;
}

void OfferListDiscountRequestBadge::paintEvent(QPaintEvent *)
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
    const QRect inner = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    p.drawText(inner, Qt::AlignCenter, wrappedLines(label(), inner.width()).join(QLatin1Char('\n')));
}

} // namespace features::offers
