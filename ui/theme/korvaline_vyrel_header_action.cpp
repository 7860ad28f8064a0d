/*
 * Implements an icon button that paints itself. The constructor sets up its label, cursor, focus
 * and fixed size; the hover events set a flag and request a repaint, and paintEvent combines that
 * flag with the pressed state to choose the tint. The theme is fetched at each paint, so the
 * button stores no colours that could go stale.
 */
#include "ui/theme/korvaline_vyrel_header_action.h"
#include "ui/ui_namespace.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_localizations.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

AppIconData KorvalineVyrelHeaderAction::backIconData()
{
    return KorvalineVyrelIcons::backIcon();
}

KorvalineVyrelHeaderAction::KorvalineVyrelHeaderAction(const AppIconData &icon, qreal iconSize,
                                                       const QString &label,
                                                       std::function<void()> onPressed,
                                                       QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , iconSize_(iconSize)
{
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Relies on iconSize_ already being set by the initialiser list, because sizeHint() computes
    // the side from it.
    setFixedSize(sizeHint());
    // An empty function is left unconnected, since calling it on a click would throw
    // std::bad_function_call.
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [f = std::move(onPressed)] { f(); });
}

KorvalineVyrelHeaderAction *KorvalineVyrelHeaderAction::back(std::function<void()> onPressed,
                                                             QWidget *parent)
{
    const QString label = VyrelLocalizations::backLabel(LabelTranslation::currentLanguage());
    return new KorvalineVyrelHeaderAction(backIconData(), backIconSize, label,
                                          std::move(onPressed), parent);
}

QSize KorvalineVyrelHeaderAction::sizeHint() const
{
    // The icon size is rounded up and 14 pixels are added for both margins together, so the 24
    // pixel back icon gives a 38 pixel square.
    const int side = qCeil(iconSize_) + 14;
    return QSize(side, side);
}

void KorvalineVyrelHeaderAction::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KorvalineVyrelHeaderAction::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void KorvalineVyrelHeaderAction::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovered: the foreground at 12 % while held down, at 7 % when only hovered.
    if (hovered_ || isDown()) {
        QColor fill = theme.colors.foreground;
        fill.setAlphaF(isDown() ? 0.12 : 0.07);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, fill);
    }
    AppDuziva::paint(p, rect(), icon_, iconSize_, theme.colors.foreground);
}

} // namespace ui
