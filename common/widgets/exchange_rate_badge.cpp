/*
 * Draws a small rounded chip that states one currency's rate. Nothing but the code, the rate and
 * the language is stored: label() builds the text anew on each call, so measuring, painting and
 * the accessible name agree once setRate() has stored new values. labelFont() is likewise shared
 * by the size hints and paintEvent(). A theme change only repaints.
 */
#include "common/common_namespace.h"
#include "common/widgets/exchange_rate_badge.h"

#include "core/utils/locale_number_helper.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace common {

namespace {
constexpr int kHorizontalPadding = 7;
constexpr int kVerticalPadding = 2;
constexpr qreal kRadius = 6;
constexpr qreal kBorderWidth = 0.8;
} // namespace

ExchangeRateBadge::ExchangeRateBadge(const QString &currencyCode, double rate,
                                     const QString &languageCode, QWidget *parent)
    : QWidget(parent)
    , currencyCode_(currencyCode)
    , rate_(rate)
    , languageCode_(languageCode)
{
    // With Maximum the size hint is the widest the chip gets; a tight row may shrink it down to
    // minimumSizeHint().
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label());
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

QString ExchangeRateBadge::formatLabel(const QString &currencyCode, const QString &languageCode,
                                       double rate)
{
    return QStringLiteral("1 ") + currencyCode + QStringLiteral(" = ")
         + LocaleNumberHelper::format(languageCode, rate, 2) + QStringLiteral(" TL");
}

void ExchangeRateBadge::setRate(const QString &currencyCode, double rate, const QString &languageCode)
{
    // Every change of the tank sets the same rate again: nothing to lay out or paint.
    if (currencyCode == currencyCode_ && rate == rate_ && languageCode == languageCode_)
        return;
    currencyCode_ = currencyCode;
    rate_ = rate;
    languageCode_ = languageCode;
    setAccessibleName(label());
    // A new text can need another width, so the parent layout is asked again; update() is still
    // needed for when the size stays the same.
    updateGeometry();
    update();
}

QFont ExchangeRateBadge::labelFont() const
{
    return VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(500).font();
}

QSize ExchangeRateBadge::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // The extra pixel keeps rounding from eliding the full text: a text 100 wide asks for 100 + 14
    // + 1 = 115, and paintEvent() then has 115 - 14 = 101 to draw in.
    return QSize(metrics.horizontalAdvance(label()) + 2 * kHorizontalPadding + 1,
                 metrics.height() + 2 * kVerticalPadding);
}

QSize ExchangeRateBadge::minimumSizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return QSize(metrics.horizontalAdvance(QStringLiteral("1 USD…")) + 2 * kHorizontalPadding,
                 metrics.height() + 2 * kVerticalPadding);
}

void ExchangeRateBadge::paintEvent(QPaintEvent *)
{
    const QColor accent = AppUiColorConstants::exchangeRateBadgeAccent(VyrelThemeScope::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box moves in by half the border, 0.4, on each side;
    // otherwise the outer half would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2,
                                               -kBorderWidth / 2, -kBorderWidth / 2);
    p.setPen(QPen(accent, kBorderWidth));
    p.setBrush(AppUiColorConstants::exchangeRateBadgeFill(VyrelThemeScope::isDark()));
    p.drawRoundedRect(box, kRadius, kRadius);
    p.setFont(labelFont());
    p.setPen(accent);
    const QRect text = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding,
                                       -kVerticalPadding);
    p.drawText(text, Qt::AlignCenter,
               QFontMetrics(labelFont()).elidedText(label(), Qt::ElideRight, text.width()));
}

} // namespace common
