/*
 * Paints a square icon button and supplies its icon to other code as well. The side comes from the
 * theme's small control height, both for the fixed size and for the size hint. Painting picks the
 * fill from the pressed state and the border colour from the focus state, then draws the icon on
 * top.
 */
#include "features/offers/pages/record_access/record_access_revoke_button.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace features::offers {

namespace {

constexpr char32_t kRevokeGlyph = 0xEF66; // a person with a cross
constexpr qreal kIconSize = 18;

} // namespace

RecordAccessRevokeButton::RecordAccessRevokeButton(QWidget *parent)
    : AppKeyboardButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The cast drops any fraction, and sizeHint() must round the same way to agree with the fixed
    // size.
    const int side = int(VyrelThemeScope::current().smallControlHeight);
    setFixedSize(side, side);
    VyrelThemeScope::followLanguage(this, [this] {
        setAccessibleName(LabelTranslation::translate(QStringLiteral("record_access_revoke_action")));
        setToolTip(accessibleName());
    });
}

AppIconData RecordAccessRevokeButton::revokeIcon()
{
    return AppIconData::duziva(kRevokeGlyph);
}

QSize RecordAccessRevokeButton::sizeHint() const
{
    const int side = int(VyrelThemeScope::current().smallControlHeight);
    return QSize(side, side);
}

void RecordAccessRevokeButton::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box is inset by half the border to keep the stroke
    // inside the widget: a border of 1 on a 32-pixel side runs from 0.5 to 31.5.
    const qreal half = theme.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const qreal radius = KorvalineVyrelTheme::buttonBorderRadius();
    if (isDown())
        painter.setBrush(theme.itemSelectedFill);
    else
        painter.setBrush(Qt::NoBrush);
    // Focus changes only the border's colour, not its width, so the box does not shift.
    painter.setPen(QPen(hasFocus() ? AppUiColorConstants::focusRing(theme.isDark()) : theme.colors.border, theme.borderWidth));
    painter.drawRoundedRect(box, radius, radius);
    AppDuziva::paint(painter, QRectF(rect()), revokeIcon(), kIconSize, theme.colors.foreground);
}

} // namespace features::offers
