/*
 * Paints a small selectable chip with one or two centred lines of text. labelFont() and
 * secondLineFont() serve both sizeHint() and paintEvent(), so the measured size matches what is
 * drawn. The chip doesn't change selected_ on a click; it calls the callback, and setSelected()
 * has to be called for the new look.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/thickness_chip.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace features::parameters {

namespace {
constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 7;
constexpr int kLineGap = 2;
constexpr qreal kRadius = 10;
constexpr qreal kSelectedFillAlpha = 0.12;
constexpr qreal kPressedAlpha = 0.08;
} // namespace

// A second line is kept only for the inventory kind and dropped for any other, so the later code
// needs to test secondLine_ alone.
ThicknessChip::ThicknessChip(QString label, std::optional<QString> secondLine, bool selected, ThicknessChipKind kind,
                             std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , label_(std::move(label))
    , secondLine_(kind == ThicknessChipKind::inventory ? std::move(secondLine) : std::nullopt)
    , selected_(selected)
    , kind_(kind)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("thicknessChip"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A theme change may bring other font metrics, so the size hint is announced as changed
    // besides the repaint.
    VyrelThemeScope::followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

void ThicknessChip::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    // Selection can turn the label from weight 500 to 700, which can change its width.
    updateGeometry();
    update();
}

void ThicknessChip::tap()
{
    if (onTap_)
        onTap_();
}

QFont ThicknessChip::labelFont() const
{
    const bool bold = selected_ || secondLine_;
    return VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(bold ? 700 : 500).font();
}

QFont ThicknessChip::secondLineFont() const
{
    return VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font();
}

QSize ThicknessChip::sizeHint() const
{
    const QFontMetrics labelMetrics(labelFont());
    int width = labelMetrics.horizontalAdvance(label_);
    int height = labelMetrics.height();
    if (secondLine_) {
        const QFontMetrics secondMetrics(secondLineFont());
        width = std::max(width, secondMetrics.horizontalAdvance(*secondLine_));
        height += kLineGap + secondMetrics.height();
    }
    return {width + 2 * kHorizontalPadding, height + 2 * kVerticalPadding};
}

void ThicknessChip::paintEvent(QPaintEvent *)
{
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    const QColor accent = AppUiColorConstants::accentLabelInk(VyrelThemeScope::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal borderWidth = selected_ ? 1.5 : 1;
    // Half the border's width, 0.75 when selected and 0.5 otherwise, keeps the whole stroke inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    QColor fill = colors.card;
    // The tint replaces the card colour and isn't laid over it, so what lies behind the chip shows
    // through.
    if (selected_) {
        fill = accent;
        fill.setAlphaF(kSelectedFillAlpha);
    }
    p.fillPath(shape, fill);
    if (pressed_) {
        QColor ink = colors.foreground;
        ink.setAlphaF(kPressedAlpha);
        p.fillPath(shape, ink);
    }
    p.setPen(QPen(selected_ ? accent : colors.border, borderWidth));
    p.drawPath(shape);

    const QRect content = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    p.setFont(labelFont());
    p.setPen(selected_ ? accent : colors.foreground);
    if (!secondLine_) {
        p.drawText(content, Qt::AlignCenter, label_);
        return;
    }
    const QFontMetrics labelMetrics(labelFont());
    p.drawText(QRect(content.left(), content.top(), content.width(), labelMetrics.height()), Qt::AlignCenter, label_);
    p.setFont(secondLineFont());
    p.setPen(selected_ ? accent : colors.mutedForeground);
    p.drawText(QRect(content.left(), content.top() + labelMetrics.height() + kLineGap, content.width(),
                     content.height() - labelMetrics.height() - kLineGap),
               Qt::AlignHCenter | Qt::AlignTop, *secondLine_);
}

void ThicknessChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void ThicknessChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A press followed by a release outside the chip cancels the click; a release without a press
    // here does nothing.
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    if (wasPressed && rect().contains(event->position().toPoint()))
        tap();
}

} // namespace features::parameters
