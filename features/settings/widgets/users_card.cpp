/*
 * Builds a user's row from child widgets on top of a button, and paints only the highlight and the
 * divider itself. Whether onTap_ holds a function decides the interactive side: cursor, focus,
 * click, Return key, highlight and chevron. The children let mouse events through, so a press
 * anywhere on the row reaches the button. The contents are built once from a copy of the user, so
 * changed data needs a new card.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/users_card.h"

#include "common/widgets/app_elided_label.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "common/widgets/app_wrap_layout.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "features/settings/utils/users_constants.h"
#include "features/settings/widgets/users_badge.h"
#include "features/settings/widgets/users_inactive_badge.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr qreal kAvatarSize = 44;

// A line of the card that never asks for more width than it gets; the whole text is its tooltip.
AppElidedLabel *elidedLine(const QString &text, int pixelSize, QFont::Weight weight)
{
    auto *label = new AppElidedLabel(text);
    label->setFont(AppFonts::atPixels(pixelSize, weight));
    label->setToolTip(text);
    return label;
}

} // namespace

UsersCard::UsersCard(const auth::AppUser &user, bool showInactive, std::function<void()> onTap, bool showDivider,
                     QWidget *parent)
    : QAbstractButton(parent)
    , user_(user)
    , showInactive_(showInactive)
    , onTap_(std::move(onTap))
    , showDivider_(showDivider)
{
    setObjectName(QStringLiteral("usersCard"));
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { onTap_(); });
    } else {
        setFocusPolicy(Qt::NoFocus);
    }

    auto *row = new QHBoxLayout(this);
    // With a divider the bottom margin grows from 12 to 13, which keeps the contents centred in
    // the area above the one-pixel line.
    row->setContentsMargins(16, 12, 10, 12 + (showDivider_ ? 1 : 0));
    row->setSpacing(12);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    if (showInactive_) {
        auto *inactive = new UsersInactiveBadge;
        inactive->setObjectName(QStringLiteral("usersInactiveBadge"));
        column->addWidget(inactive, 0, Qt::AlignLeft);
    }
    auto *name = elidedLine(user.name(), 15, QFont::DemiBold);
    name->setObjectName(QStringLiteral("usersCardName"));
    VyrelThemeScope::colorLabel(name, &VyrelColorScheme::foreground);
    column->addWidget(name);
    auto *email = elidedLine(user.email(), 13, QFont::Normal);
    email->setObjectName(QStringLiteral("usersCardEmail"));
    VyrelThemeScope::colorLabel(email, &VyrelColorScheme::mutedForeground);
    column->addWidget(email);
    const QList<UsersBadgeLook> badges = UsersConstants::badgesFor(user);
    // The wrapping container is made only when there are badges, so a user without them leaves no
    // gap under the address.
    if (!badges.isEmpty()) {
        auto *wrap = new QWidget;
        auto *flow = new AppWrapLayout(6, 6, wrap);
        for (const UsersBadgeLook &badge : badges) {
            flow->addWidget(new UsersBadge(badge.key, badge.hue));
            badgeKeys_ << badge.key;
        }
        column->addSpacing(3);
        column->addWidget(wrap);
    }
    row->addLayout(column, 1);

    // The hook may give no widget, and the row then simply has no avatar.
    if (QWidget *avatar = UserAdminWidgetHooks::createAvatar(user, kAvatarSize)) {
        avatar->setObjectName(QStringLiteral("usersCardAvatar"));
        row->addWidget(avatar, 0, Qt::AlignVCenter);
    }
    if (onTap_) {
        auto *chevron = new AppDuziva(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronRight), 20);
        chevron->setObjectName(QStringLiteral("usersCardChevron"));
        VyrelThemeScope::followTheme(chevron, [chevron] { chevron->setColor(VyrelThemeScope::current().colors.mutedForeground); });
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    // This must stay last. The column's widgets become children of the card only when the column
    // is added to the row, and a child added after the loop would catch presses itself. Direct
    // children are enough, since the attribute covers their descendants too.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QStringList UsersCard::badgeKeys() const
{
    return badgeKeys_;
}

void UsersCard::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter go through click(), so they take the same path as a tap. Other
    // keys, and all keys on a row without an action, are left to the base class.
    if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void UsersCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, width(), height() - (showDivider_ ? 1 : 0));
    // Focus shares the hover colour, so keyboard users can see the current row; the pressed colour
    // wins over both.
    if (onTap_ && (underMouse() || isDown() || hasFocus())) {
        const QColor base = VyrelThemeScope::current().colors.foreground;
        p.fillRect(body, isDown() ? AppVyrelItemRippleConstants::splashColor(base) : AppVyrelItemRippleConstants::hoverColor(base));
    }
    // The line starts at the left content margin and runs to the right edge. On a card 400 wide
    // and 70 high it covers x 16 to 400 and y 69 to 70, just below the highlight, which ends at
    // 69.
    if (showDivider_)
        p.fillRect(QRectF(16, height() - 1, width() - 16, 1), AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
}

} // namespace features::settings
