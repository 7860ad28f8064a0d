/*
 * Paints a small bordered badge with the translated inactive label. A language change replaces the
 * text and asks for a new size, while a theme change only repaints, because paintEvent() looks the
 * colours up each time.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/users_inactive_badge.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_user_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace features::settings {

namespace {

QFont badgeFont()
{
    return AppFonts::atPixels(10, QFont::Bold);
}

} // namespace

UsersInactiveBadge::UsersInactiveBadge(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    VyrelThemeScope::followLanguage(this, [this] {
        text_ = LabelTranslation::translate(QStringLiteral("badge_inactive"));
        setAccessibleName(text_);
        updateGeometry();
        update();
    });
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

QSize UsersInactiveBadge::sizeHint() const
{
    const QFontMetrics m(badgeFont());
    // The text is drawn centred, so the extra 14 leaves 7 at each side: a text 40 wide gives a
    // badge 54 wide.
    return QSize(m.horizontalAdvance(text_) + 14, m.height() + 4);
}

void UsersInactiveBadge::paintEvent(QPaintEvent *)
{
    const AppTintedBadgeColors colors = AppUserBadgeColors::inactive(VyrelThemeScope::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel border inside the widget: at width 54 the path runs
    // from 0.5 to 53.5 and the pen covers 0 to 54.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.fillPath(shape, colors.background);
    p.setPen(QPen(AppUserBadgeColors::inactiveBorder(VyrelThemeScope::isDark()), 1));
    p.drawPath(shape);
    p.setFont(badgeFont());
    p.setPen(colors.text);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace features::settings
