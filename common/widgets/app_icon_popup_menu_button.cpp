/*
 * A small square button that opens a menu of options beneath or above itself and reports the one
 * chosen. Each opening builds a fresh panel from the current options and selection, measures it,
 * places it inside the main window, gives it a picture of what lies behind it and only then shows
 * it. A click on a row goes by its index to choose(), which hides the menu before calling the
 * callback. The button's face shows a label or an icon, and a focus ring only for focus that
 * arrived by keyboard.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_icon_popup_menu_button.h"

#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

namespace {

constexpr int kButtonSide = 34;
constexpr qreal kActionRadius = 10;

// One row of the menu: the check (or a blank of the same width) and the option's text.
class MenuItem : public QAbstractButton {
public:
    MenuItem(const QString &text, bool checked, QWidget *parent)
        : QAbstractButton(parent)
        , checked_(checked)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        // Makes Qt repaint the row when the pointer enters or leaves, which the highlight in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        QFont f = AppFonts::atPixels(12);
        // 16 for the check, 8 for the gap and 12 on each side: a text 60 px wide gives a row of
        // 108. These numbers must agree with the offsets in paintEvent().
        return QSize(QFontMetrics(f).horizontalAdvance(text()) + 16 + 8 + 24, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
            p.fillPath(path, theme.itemSelectedFill);
        }
        const QColor fg = theme.colors.foreground;
        // Unchecked rows leave this space blank, so the texts of all rows line up.
        if (checked_)
            AppDuziva::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16),
                             KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), 16, fg);
        QFont f = AppFonts::atPixels(12);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(QRect(12 + 16 + 8, 0, width() - 44, height()), Qt::AlignVCenter, text());
    }

private:
    bool checked_;
};

// Room around the panel for its shadow.
constexpr int kShadowMargin = 12;
constexpr qreal kPanelRadius = 12;

// The menu's window: the panel with its border and a soft shadow, painted entirely by itself.
// Nothing in it is transparent, because without a compositing window manager a transparent
// window shows garbage; what lies around the panel is a copy of the main window beneath it.
class MenuPanel : public QFrame {
public:
    explicit MenuPanel(QWidget *parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("appIconPopupMenu"));
        // The layout works inside these margins, which keeps the rows on the panel and out of the
        // shadow.
        setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    }

    void setBackdrop(const QPixmap &backdrop) { backdrop_ = backdrop; }
    QRect panelRect() const { return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        // Painted first and over the whole window. Without a picture the theme's background fills
        // it, so no pixel stays unpainted.
        if (!backdrop_.isNull())
            p.drawPixmap(0, 0, backdrop_);
        else
            p.fillRect(rect(), theme.colors.background);
        p.setRenderHint(QPainter::Antialiasing);
        // Shifted by half a pixel so the 1 px border falls on whole pixels instead of blurring
        // across two.
        const QRectF panel = QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The shadow: layers that grow outwards and fade, a little lower than the panel.
        p.setPen(Qt::NoPen);
        // Goes from the outermost layer to the innermost, so the layers pile up towards the panel.
        // The downward shift of 3 would take the largest one 15 px below the panel, past the 12 px
        // margin, hence the intersection with the window.
        for (int i = kShadowMargin; i >= 1; --i) {
            p.setBrush(AppUiColorConstants::popupMenuShadow(kShadowMargin - i + 1, kShadowMargin));
            p.drawRoundedRect(panel.adjusted(-i, -i + 3, i, i + 3).intersected(QRectF(rect())),
                              kPanelRadius + i, kPanelRadius + i);
        }
        p.setBrush(theme.colors.card);
        p.setPen(QPen(theme.colors.border, 1));
        p.drawRoundedRect(panel, kPanelRadius, kPanelRadius);
    }

private:
    QPixmap backdrop_;
};

} // namespace

AppIconPopupMenuButton::AppIconPopupMenuButton(
    const QString &tooltip, std::optional<AppIconData> icon,
    std::optional<QString> label, QList<QVariant> options, QVariant selected,
    std::function<QString(const QVariant &)> labelFor,
    std::function<void(const QVariant &)> onSelected, QWidget *parent)
    : AppKeyboardButton(parent)
    , icon_(std::move(icon))
    , label_(std::move(label))
    , options_(std::move(options))
    , selected_(std::move(selected))
    , labelFor_(std::move(labelFor))
    , onSelected_(std::move(onSelected))
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(kButtonSide, kButtonSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &AppIconPopupMenuButton::toggleMenu);
}

void AppIconPopupMenuButton::setSelected(const QVariant &selected)
{
    // Only the stored value changes; the check marks follow when the menu is next built.
    selected_ = selected;
    update();
}

void AppIconPopupMenuButton::setFace(const QString &tooltip, std::optional<AppIconData> icon,
                                     std::optional<QString> label)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    icon_ = std::move(icon);
    label_ = std::move(label);
    update();
}

QSize AppIconPopupMenuButton::sizeHint() const
{
    return QSize(kButtonSide, kButtonSide);
}

void AppIconPopupMenuButton::toggleMenu()
{
    if (isMenuOpen()) {
        menu_->hide();
        return;
    }
    buildMenu();
    // The placement below needs the final size, so the panel is sized before it is shown.
    menu_->adjustSize();
    // Below the button, flipped above when the window has no room, and always inside the window.
    QWidget *top = window();
    const QSize size = menu_->size();
    // The panel is drawn 12 px inside its window, so the offsets take that margin back out. For a
    // button at y 100 the window starts at 126 and the visible panel at 138, 4 px below the
    // button's edge at 134; their left edges line up.
    QPoint at = mapTo(top, QPoint(-kShadowMargin, height() + 4 - kShadowMargin));
    // Flipped, a window 150 high would start at -42 for that same button, leaving the panel's
    // lower edge at 96, 4 px above the button.
    if (at.y() + size.height() > top->height())
        at = mapTo(top, QPoint(-kShadowMargin, -size.height() - 4 + kShadowMargin));
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow. A
    // menu wider than the window starts at its left edge.
    at.setX(std::clamp(at.x(), 0, std::max(0, top->width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, top->height() - size.height())));
    // Taken after the position is final, so the picture matches what the menu covers, and before
    // showing, so the first paint has it. The cast holds because buildMenu() creates nothing but a
    // MenuPanel here.
    static_cast<MenuPanel *>(menu_.data())->setBackdrop(top->grab(QRect(at, size)));
    // The popup is a window of its own, so it is moved in screen coordinates, not those of the
    // main window.
    menu_->move(top->mapToGlobal(at));
    menu_->show();
}

void AppIconPopupMenuButton::buildMenu()
{
    // Deletion waits for the event loop, so the old panel is not destroyed beneath an event
    // handler of its own.
    if (menu_)
        menu_->deleteLater();
    menu_ = new MenuPanel(this);
    auto *layout = new QVBoxLayout(menu_);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (int i = 0; i < options_.size(); ++i) {
        const QVariant &option = options_.at(i);
        // Without a label function the option's own string form is shown.
        auto *item = new MenuItem(labelFor_ ? labelFor_(option) : option.toString(),
                                  option == selected_, menu_);
        // The row carries its index, and choose() looks the option up when clicked. With this
        // button as context, the connection ends when the button is destroyed.
        connect(item, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(item);
    }
}

void AppIconPopupMenuButton::choose(int index)
{
    if (index < 0 || index >= options_.size())
        return;
    // Held by value, so the callback's argument does not refer into options_ while it runs.
    const QVariant option = options_.at(index);
    // Closed first: a choice that fails must not leave the menu open over the error it reports.
    if (menu_)
        menu_->hide();
    if (onSelected_)
        onSelected_(option);
}

void AppIconPopupMenuButton::focusInEvent(QFocusEvent *event)
{
    // Shown for focus that came from the keyboard; a click shows none.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void AppIconPopupMenuButton::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void AppIconPopupMenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.background);
    p.drawRoundedRect(box, kActionRadius, kActionRadius);
    const QColor fg = colors.mutedForeground;
    // The label wins when both are set; with neither, only the empty box is drawn.
    if (label_) {
        QFont f = AppFonts::atPixels(13, QFont::Bold);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, *label_);
    } else if (icon_) {
        AppDuziva::paint(p, rect(), *icon_, 18, fg);
    }
    if (hasFocus() && keyboardFocus_) {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        // Twice the outline width: on a button this small a hairline is easy to miss.
        const qreal width = 2 * theme.focusOutlineWidth;
        p.setPen(QPen(AppUiColorConstants::focusRing(theme.isDark()), width));
        p.setBrush(Qt::NoBrush);
        // Half the pen's width plus half a pixel keeps the ring inside the widget. With an outline
        // width of 1 the ring is 2 wide and the inset 1.5; taking the same amount off the radius,
        // 10 to 8.5, keeps its corners parallel to the box.
        const qreal inset = width / 2 + 0.5;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kActionRadius - inset,
                          kActionRadius - inset);
    }
}

} // namespace common
