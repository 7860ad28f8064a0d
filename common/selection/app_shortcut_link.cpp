/*
 * Paints and drives one tappable row with an optional icon, a label and a chevron or spinner at
 * its end. Whether it can be pressed follows from acceptsTaps, which refresh turns into the
 * enabled state, cursor and focus policy. Painting then reads that state together with the current
 * theme.
 */
#include "common/common_namespace.h"
#include "common/selection/app_shortcut_link.h"

#include "common/widgets/app_circular_progress.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QKeyEvent>
#include <QPainter>

namespace common {

namespace {
constexpr char32_t kShortcutChevron = 0xE053;
}

AppShortcutLink::AppShortcutLink(std::optional<AppIconData> icon, const QString &label,
                                 std::function<void()> onTap, bool loading, QWidget *parent)
    : AppKeyboardButton(parent)
    , icon_(icon)
    , onTap_(std::move(onTap))
    , loading_(loading)
    , spinner_(new AppCircularProgress(16, QColor(), this))
{
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
    VyrelThemeScope::followTheme(
        spinner_, [this] { spinner_->setColor(VyrelThemeScope::current().colors.mutedForeground); });
    // Calling an empty std::function throws, so the tap action runs only after acceptsTaps has
    // confirmed there is one.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (acceptsTaps())
            onTap_();
    });
    refresh();
}

void AppShortcutLink::setLoading(bool loading)
{
    // Stored before refresh, which reads it through acceptsTaps.
    loading_ = loading;
    refresh();
}

void AppShortcutLink::setDestructive(bool destructive)
{
    destructive_ = destructive;
    update();
}

void AppShortcutLink::setShowsChevron(bool shows)
{
    showsChevron_ = shows;
    update();
}

void AppShortcutLink::setLabelSize(qreal size)
{
    // A repaint is enough: the row's height is fixed at 48 and does not depend on the label.
    labelSize_ = size;
    update();
}

void AppShortcutLink::refresh()
{
    setEnabled(acceptsTaps());
    setCursor(acceptsTaps() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A row that takes no taps also leaves the Tab order.
    setFocusPolicy(acceptsTaps() ? Qt::StrongFocus : Qt::NoFocus);
    spinner_->setVisible(loading_);
    // Centres the 16-pixel spinner in the 18-pixel chevron slot, which starts at width - 34; the
    // spinner starts one pixel further, at width - 33.
    spinner_->move(width() - 16 - 16 - 1, (height() - 16) / 2);
    update();
}

void AppShortcutLink::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A row that takes no presses for want of a tap action reads as unavailable; a loading row
    // keeps its colours under the spinner.
    const auto ink = [this](const QColor &color) {
        return isEnabled() || loading_ ? color : VyrelColorScheme::disabledForm(color);
    };
    // Left edge of the next element: the label starts at 16 without an icon and at 16 + 20 + 12 =
    // 48 with one.
    int x = 16;
    if (icon_) {
        AppDuziva::paint(p, QRectF(x, (height() - 20) / 2.0, 20, 20), *icon_, 20,
                         ink(destructive_ ? theme.colors.destructive : AppUiColorConstants::linkInk(theme.isDark())));
        x += 20 + 12;
    }
    VyrelTextStyle style = theme.typography.step(4).withSize(labelSize_).withWeight(500);
    p.setFont(style.font());
    p.setPen(ink(destructive_ ? theme.colors.destructive : theme.colors.foreground));
    // The slot at the end is kept free even when no chevron is shown. At a width of 240 the label
    // ends at 198, which leaves 150 pixels beside an icon before it is elided.
    const int right = width() - 16 - 18 - 8;
    const QFontMetrics metrics(style.font());
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(text(), Qt::ElideRight, right - x));
    if (!loading_ && showsChevron_) {
        AppDuziva::paint(p, QRectF(width() - 16 - 18, (height() - 18) / 2.0, 18, 18),
                         AppIconData::duziva(kShortcutChevron), 18, ink(theme.colors.mutedForeground));
    } else if (loading_) {
        // The width may have changed since refresh last ran, so the spinner is placed again here.
        spinner_->move(width() - 16 - 17, (height() - 16) / 2);
    }
    if (AppKeyboard::showsFocusRing(this)) {
        p.setPen(QPen(AppUiColorConstants::focusRing(theme.isDark()), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
}

} // namespace common
