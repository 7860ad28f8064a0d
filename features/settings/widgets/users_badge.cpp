/*
 * Paints a translated label centred on a rounded tint and sizes itself to the text. text_ is set
 * only in the language callback; sizeHint() and paintEvent() both read it.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/users_badge.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace features::settings {

namespace {

QFont badgeFont()
{
    return AppFonts::atPixels(11, QFont::DemiBold);
}

} // namespace

UsersBadge::UsersBadge(QString labelKey, AppUserBadgeHue hue, QWidget *parent)
    : QWidget(parent)
    , key_(std::move(labelKey))
    , hue_(hue)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    VyrelThemeScope::followLanguage(this, [this] {
        text_ = LabelTranslation::translate(key_);
        setAccessibleName(text_);
        // update() alone would repaint at the old width; updateGeometry() makes the layout ask for
        // the size of the new text.
        updateGeometry();
        update();
    });
}

QSize UsersBadge::sizeHint() const
{
    const QFontMetrics m(badgeFont());
    // The 16 covers the 8 pixels paintEvent() keeps free at each side: a text 40 wide gives a
    // badge 56 wide.
    return QSize(m.horizontalAdvance(text_) + 16, m.height() + 6);
}

void UsersBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(shape, AppUserBadgeColors::tint(hue_));
    p.setFont(badgeFont());
    p.setPen(AppUserBadgeColors::ink(hue_));
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, text_);
}

} // namespace features::settings
