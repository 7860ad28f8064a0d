/*
 * Draws a number in a bordered, rounded box that is as wide as its digits need. Measuring and
 * painting share badgeFont() and text(), so the box fits what is drawn, and both read the theme
 * when they run.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_count_badge.h"

#include "common/widgets/app_vyrel_compact_control_style.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>

namespace common {

namespace {

QFont badgeFont()
{
    VyrelTextStyle style = VyrelThemeScope::current().typography.small();
    style.weight = 600;
    return style.font();
}

} // namespace

AppVyrelCountBadge::AppVyrelCountBadge(qint64 count, QWidget *parent)
    : QWidget(parent)
    , count_(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppVyrelCountBadge::setCount(qint64 count)
{
    if (count == count_)
        return;
    count_ = count;
    // A new number may need another width, which the layout learns only through updateGeometry().
    // The repaint is asked for separately, since the size may stay the same.
    updateGeometry();
    update();
}

QString AppVyrelCountBadge::text() const
{
    // Plain decimal: no grouping, no cap.
    return QString::number(count_);
}

QSize AppVyrelCountBadge::sizeHint() const
{
    const QFontMetricsF fm(badgeFont());
    // Leaves 12 px on each side: digits 17.3 wide give 41.3, rounded up to 42. The badge is 4 px
    // lower than the toolbar controls beside it.
    return QSize(qCeil(fm.horizontalAdvance(text()) + 24),
                 qCeil(appVyrelToolbarControlHeight() - 4));
}

void AppVyrelCountBadge::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = AppVyrelCompactControlStyle::borderRadius;
    // The pen is centred on the path, so half a pixel of inset keeps a 1 px border inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.colors.border, theme.borderWidth));
    p.setBrush(theme.colors.card);
    p.drawRoundedRect(box, r, r);
    p.setFont(badgeFont());
    p.setPen(theme.colors.foreground);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace common
