#include "common/widgets/app_icon_popup_menu_button.h"

#include "core/app/theme/app_duziva.h"
#include "core/app/theme/korvaline_vyrel_icons.h"
#include "core/app/theme/vyrel_theme_scope.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSide = 34;
constexpr qreal kActionRadius = 10;

QColor glyphColor(bool dark) { return QColor::fromRgba(dark ? 0xFF92A6D8 : 0xFF6B7280); }

// One row of the menu: the check (or a blank of the same width) and the option's text.
class MenuItem : public QAbstractButton {
public:
    MenuItem(const QString &text, bool checked, bool dark, QWidget *parent)
        : QAbstractButton(parent)
        , checked_(checked)
        , dark_(dark)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        QFont f(QStringLiteral("Inter"));
        f.setPixelSize(12);
        return QSize(QFontMetrics(f).horizontalAdvance(text()) + 16 + 8 + 24, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
            p.fillPath(path, theme.itemSelectedFill);
        }
        const QColor fg = dark_ ? QColor(Qt::white) : QColor::fromRgba(0xFF1A2744);
        if (checked_)
            AppDuziva::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16),
                             KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), 16, fg);
        QFont f(QStringLiteral("Inter"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(QRect(12 + 16 + 8, 0, width() - 44, height()), Qt::AlignVCenter, text());
    }

private:
    bool checked_;
    bool dark_;
};

} // namespace

AppIconPopupMenuButton::AppIconPopupMenuButton(
    bool dark, const QString &tooltip, std::optional<AppIconData> icon,
    std::optional<QString> label, QList<QVariant> options, QVariant selected,
    std::function<QString(const QVariant &)> labelFor,
    std::function<void(const QVariant &)> onSelected, QWidget *parent)
    : QAbstractButton(parent)
    , dark_(dark)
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
    selected_ = selected;
    update();
}

void AppIconPopupMenuButton::setDark(bool dark)
{
    dark_ = dark;
    update();
}

QSize AppIconPopupMenuButton::sizeHint() const
{
    return QSize(kButtonSide, kButtonSide);
}

void AppIconPopupMenuButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggleMenu();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppIconPopupMenuButton::toggleMenu()
{
    if (isMenuOpen()) {
        menu_->hide();
        return;
    }
    buildMenu();
    menu_->adjustSize();
    // Below the button, flipped above when the screen has no room.
    QPoint pos = mapToGlobal(QPoint(0, height() + 4));
    if (const QScreen *s = screen()) {
        if (pos.y() + menu_->height() > s->availableGeometry().bottom())
            pos = mapToGlobal(QPoint(0, -menu_->height() - 4));
    }
    menu_->move(pos);
    menu_->show();
}

void AppIconPopupMenuButton::buildMenu()
{
    if (menu_)
        menu_->deleteLater();
    menu_ = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu_->setAttribute(Qt::WA_TranslucentBackground);
    menu_->setObjectName(QStringLiteral("appIconPopupMenu"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    menu_->setStyleSheet(QStringLiteral("#appIconPopupMenu { background: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(theme.colors.card.name(), theme.colors.border.name()));
    auto *layout = new QVBoxLayout(menu_);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (int i = 0; i < options_.size(); ++i) {
        const QVariant &option = options_.at(i);
        auto *item = new MenuItem(labelFor_ ? labelFor_(option) : option.toString(),
                                  option == selected_, dark_, menu_);
        connect(item, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(item);
    }
}

void AppIconPopupMenuButton::choose(int index)
{
    if (index < 0 || index >= options_.size())
        return;
    const QVariant option = options_.at(index);
    // Closed first: a choice that fails must not leave the menu open over the error it reports.
    if (menu_)
        menu_->hide();
    if (onSelected_)
        onSelected_(option);
}

void AppIconPopupMenuButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(dark_ ? 0xFF2E2E3A : 0xFFD0D5DD), 1));
    p.setBrush(QColor::fromRgba(dark_ ? 0xFF121218 : 0xFFF0F2F5));
    p.drawRoundedRect(box, kActionRadius, kActionRadius);
    const QColor fg = glyphColor(dark_);
    if (label_) {
        QFont f(QStringLiteral("Inter"));
        f.setPixelSize(13);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, *label_);
    } else if (icon_) {
        AppDuziva::paint(p, rect(), *icon_, 18, fg);
    }
}
