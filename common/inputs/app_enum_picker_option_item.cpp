/*
 * Paints one selectable line of a picker and reports clicks to the caller's callback. The title is
 * kept as the button's own text, while subtitle, selection and hover are separate state read at
 * each paint. Clicking does not change the selection: the owner does that through setSelected, and
 * must also clear the item chosen before. Whether a subtitle exists decides both the height and
 * the way the text is placed.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_enum_picker_option_item.h"

#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QKeyEvent>
#include <QPainter>

namespace common {

namespace {
constexpr int kHorizontalInset = 16;
constexpr int kCheckSize = 18;
} // namespace

AppEnumPickerOptionItem::AppEnumPickerOptionItem(const QString &title, const QString &subtitle,
                                                 bool selected, std::function<void()> onTap,
                                                 QWidget *parent)
    : AppKeyboardButton(parent)
    , subtitle_(subtitle.trimmed())
    , selected_(selected)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Calling an empty std::function throws, so without a callback nothing is connected.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize AppEnumPickerOptionItem::sizeHint() const
{
    // The height is what matters here: the size policy fixes it, while the width may grow beyond
    // 240.
    return QSize(240, subtitle_.isEmpty() ? 48 : 60);
}

void AppEnumPickerOptionItem::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppEnumPickerOptionItem::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppEnumPickerOptionItem::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover, press and keyboard focus share one tint, so mouse and keyboard users see the same
    // mark.
    if (hovered_ || isDown() || hasFocus()) {
        const QColor tint = AppVyrelItemRippleConstants::hoverColor(theme.colors.foreground);
        p.fillRect(rect(), tint);
    }

    // A selected item gives up 18 + 8 px for the check mark. At a width of 300 its text ends at
    // 258 and the mark starts at 266; unselected, the text runs on to 284.
    const int right = width() - kHorizontalInset - (selected_ ? kCheckSize + 8 : 0);
    const QRect textBox(kHorizontalInset, 0, right - kHorizontalInset, height());
    VyrelTextStyle titleStyle = theme.typography.step(4);
    // The weight changes on a local copy of the style, and the metrics below are built from that
    // copy so that eliding matches the heavier text.
    titleStyle.weight = selected_ ? 600 : 400;
    const QColor titleColor = selected_ ? AppUiColorConstants::linkInk(theme.isDark()) : theme.colors.foreground;
    p.setFont(titleStyle.font());
    p.setPen(titleColor);
    const QFontMetrics titleMetrics(titleStyle.font());
    if (subtitle_.isEmpty()) {
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   titleMetrics.elidedText(text(), Qt::ElideRight, textBox.width()));
    } else {
        const VyrelTextStyle sub = theme.typography.step(4).withSize(12).withWeight(400);
        const QFontMetrics subMetrics(sub.font());
        // Title, a 2 px gap and subtitle are centred as one block. With line heights of 18 and 14
        // the total is 34, so in a 60 px item the title starts at 13.
        const int total = titleMetrics.height() + 2 + subMetrics.height();
        const int top = (height() - total) / 2;
        p.drawText(QRect(textBox.left(), top, textBox.width(), titleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(text(), Qt::ElideRight, textBox.width()));
        p.setFont(sub.font());
        p.setPen(theme.colors.mutedForeground);
        p.drawText(QRect(textBox.left(), top + titleMetrics.height() + 2, textBox.width(),
                         subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   subMetrics.elidedText(subtitle_, Qt::ElideRight, textBox.width()));
    }
    if (selected_) {
        AppDuziva::paint(p,
                         QRectF(width() - kHorizontalInset - kCheckSize,
                                (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize),
                         KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), kCheckSize,
                         AppUiColorConstants::linkInk(theme.isDark()));
    }
}

void AppEnumPickerOptionItem::setSelected(bool selected)
{
    // Setting the same state again costs no repaint, so a picker can call this on all its items
    // after each choice.
    if (selected_ == selected)
        return;
    selected_ = selected;
    updateGeometry();
    update();
}

} // namespace common
