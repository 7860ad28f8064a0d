/*
 * Draws a settings row by hand and opens its destination when clicked. Icon, label, chevron and
 * focus ring are painted, while the badge is a real child widget without a layout. placeBadge()
 * therefore positions it on every resize of the row and every layout request of the badge, and
 * paintEvent() ends the label at the badge's left edge. Language and theme changes arrive through
 * VyrelThemeScope callbacks.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_nav_link.h"

#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QEvent>
#include <QPainter>

namespace features::settings {

namespace {
constexpr char32_t kChevronGlyph = 0xE053;
} // namespace

SettingsNavLink::SettingsNavLink(SettingsNavLinkEntry entry, QWidget *parent)
    : AppKeyboardButton(parent)
    , entry_(std::move(entry))
{
    setObjectName(entry_.labelKey + QStringLiteral("Link"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The entry holds a factory that may be empty or return null; in both cases badge_ stays null
    // and the label can run up to the chevron.
    if (entry_.badge) {
        badge_ = entry_.badge();
        if (badge_) {
            badge_->setParent(this);
            badge_->installEventFilter(this);
        }
    }
    VyrelThemeScope::followLanguage(this, [this] {
        setText(LabelTranslation::translate(entry_.labelKey));
        setAccessibleName(text());
        update();
    });
    VyrelThemeScope::followTheme(this, [this] { update(); });
    // A click drops the future; a caller that needs the page's result calls open() itself.
    connect(this, &QAbstractButton::clicked, this, [this] { (void)open(); });
}

QFuture<QVariant> SettingsNavLink::open()
{
    AppNavigator *navigator = AppNavigator::of(this);
    // Without a navigator or a destination nothing is pushed, and the default-constructed future
    // holds no result.
    if (!navigator || !entry_.destination)
        return {};
    return navigator->push(new AppPageRoute(entry_.destination));
}

void SettingsNavLink::resizeEvent(QResizeEvent *event)
{
    AppKeyboardButton::resizeEvent(event);
    placeBadge();
}

bool SettingsNavLink::eventFilter(QObject *watched, QEvent *event)
{
    // The label's right limit moves with the badge, so the row must be repainted as well as the
    // badge moved. The event is then passed on to the base class.
    if (watched == badge_ && event->type() == QEvent::LayoutRequest) {
        placeBadge();
        update();
    }
    return AppKeyboardButton::eventFilter(watched, event);
}

// An empty badge (no count yet) takes no room; one built empty grows when its content comes.
void SettingsNavLink::placeBadge()
{
    if (!badge_)
        return;
    const QSize hint = badge_->sizeHint();
    // A plain widget without a layout has an invalid hint of (-1, -1), which is turned into zero
    // size here. In a row 300 wide, a 20 by 16 badge lands at x = 300 - 16 - 18 - 8 - 20 = 238 and
    // y = (48 - 16) / 2 = 16.
    badge_->resize(hint.isValid() ? hint : QSize(0, 0));
    badge_->move(width() - kInset - kChevronSize - kBadgeGap - badge_->width(), (height() - badge_->height()) / 2);
}

void SettingsNavLink::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int x = kInset;
    AppDuziva::paint(p, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), entry_.icon, kIconSize,
                     AppUiColorConstants::linkInk(theme.isDark()));
    x += kIconSize + 12;
    const VyrelTextStyle style = theme.typography.step(4).withSize(13).withWeight(500);
    p.setFont(style.font());
    p.setPen(theme.colors.foreground);
    // In a row 300 wide the label starts at 48 and ends at 300 - 16 - 18 - 8 = 258; a badge at x =
    // 238 pulls the end back to 230. Longer text is elided.
    int right = width() - kInset - kChevronSize - 8;
    if (badge_ && badge_->isVisible() && badge_->width() > 0)
        right = badge_->x() - kBadgeGap;
    const QFontMetrics metrics(style.font());
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(text(), Qt::ElideRight, right - x));
    AppDuziva::paint(p, QRectF(width() - kInset - kChevronSize, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize),
                     AppIconData::duziva(kChevronGlyph), kChevronSize, theme.colors.mutedForeground);
    if (AppKeyboard::showsFocusRing(this)) {
        // The inset of 2 leaves room for the pen, which is 2 wide and centred on the outline; on
        // the widget's edge, half of it would be clipped.
        p.setPen(QPen(AppUiColorConstants::focusRing(theme.isDark()), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
}

} // namespace features::settings
