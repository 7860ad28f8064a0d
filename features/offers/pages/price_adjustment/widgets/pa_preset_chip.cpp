/*
 * Paints a small chip button with a text label and runs the given function when it is clicked.
 * labelFont() serves both the size hints and the painting, so the measured and the drawn text
 * agree. The width may shrink below the text, and paintEvent() then shortens the label with an
 * ellipsis.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_preset_chip.h"

#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::offers {

PaPresetChip::PaPresetChip(std::function<void()> onTap, bool alert, QWidget *parent)
    : AppKeyboardButton(parent)
    , onTap_(std::move(onTap))
    , alert_(alert)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(PriceAdjustmentConstants::kChipMinHeight);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) {
            // Runs a copy, so the function stays alive even if the tap leads to this chip being
            // deleted.
            const std::function<void()> tap = onTap_;
            tap();
        }
    });
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

void PaPresetChip::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QFont PaPresetChip::labelFont() const
{
    return VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(500).font();
}

QSize PaPresetChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Leaves 8 px on each side of the text: a label 60 px wide asks for 76. The height grows with
    // the font but does not fall below the chip minimum.
    return QSize(metrics.horizontalAdvance(text()) + 16, std::max(PriceAdjustmentConstants::kChipMinHeight, metrics.height() + 12));
}

QSize PaPresetChip::minimumSizeHint() const
{
    // The narrow minimum lets a row of chips share little space without forcing the card wider;
    // the height is not given up.
    return QSize(24, sizeHint().height());
}

void PaPresetChip::paintEvent(QPaintEvent *)
{
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    const bool on = isEnabled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!on)
        p.setOpacity(0.45);
    // Half a pixel inwards, so the 1 px border is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() && on ? AppUiColorConstants::accentInk(VyrelThemeScope::isDark()) : colors.border, 1));
    p.setBrush(isDown() ? colors.muted : colors.card);
    p.drawRoundedRect(box, PriceAdjustmentConstants::kSmallRadius, PriceAdjustmentConstants::kSmallRadius);
    p.setFont(labelFont());
    p.setPen(alert_ ? AppUiColorConstants::adjustmentAlertInk() : colors.foreground);
    const QFontMetrics metrics(labelFont());
    // The 8 px taken from the width are the two 4 px insets of the text area, so a chip 60 px wide
    // elides its label at 52.
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
               metrics.elidedText(text(), Qt::ElideRight, width() - 8));
}

} // namespace features::offers
