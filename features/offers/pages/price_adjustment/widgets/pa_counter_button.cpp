/*
 * Implements a counter button whose enabled state follows from whether it has an action. The inner
 * Glyph paints the box and takes focus and clicks, and AppPressScale wraps it for the press
 * effect. Both report to tap(), which runs the stored action. Owners switch the button on or off
 * through setAction() alone, so the look and the behaviour cannot disagree.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_counter_button.h"

#include "common/widgets/app_keyboard_button.h"
#include "common/widgets/app_press_scale.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

// The focusable part of the button. It reads the colours, the enabled state and the focus anew at
// each paint, so a plain update() brings it up to date.
class PaCounterButton::Glyph : public AppKeyboardButton {
public:
    explicit Glyph(bool plus)
        : plus_(plus)
    {
        setFixedSize(PriceAdjustmentConstants::kCounterButtonSize, PriceAdjustmentConstants::kCounterButtonSize);
        setFocusPolicy(Qt::TabFocus);
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        const bool on = isEnabled();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!on)
            p.setOpacity(0.45);
        // A 1 px pen is centred on its path, so the half pixel inset keeps the border inside the
        // widget: on a 36 px side it runs from 0.5 to 35.5 and covers 0 to 36.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor border = hasFocus() && on ? AppUiColorConstants::accentInk(VyrelThemeScope::isDark()) : colors.border;
        p.setPen(QPen(border, 1));
        p.setBrush(on ? colors.card : colors.muted);
        p.drawRoundedRect(box, PriceAdjustmentConstants::kSmallRadius, PriceAdjustmentConstants::kSmallRadius);

        // An 18 px glyph in the middle; each arm reaches half its side less 2.5 from the centre.
        const QPointF centre = QRectF(rect()).center();
        // This gives 6.5, so each line is 13 px long before its round caps.
        const qreal arm = 18.0 / 2 - 2.5;
        QPen stroke(colors.foreground, 1.75);
        stroke.setCapStyle(Qt::RoundCap);
        p.setPen(stroke);
        p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        if (plus_)
            p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }

private:
    bool plus_;
};

PaCounterButton::PaCounterButton(bool plus, QWidget *parent)
    : QWidget(parent)
    , glyph_(new Glyph(plus))
{
    glyph_->setAccessibleName(plus ? QStringLiteral("+") : QStringLiteral("-"));
    connect(glyph_, &QAbstractButton::clicked, this, [this] { tap(); });
    scale_ = new AppPressScale(glyph_, [this] { tap(); });
    scale_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scale_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts disabled, until the owner hands over an action.
    setAction({});
}

// An empty function disables the button and its press effect; any other replaces the former action
// and enables both.
void PaCounterButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    const bool on = static_cast<bool>(action_);
    glyph_->setEnabled(on);
    scale_->setScaleEnabled(on);
    glyph_->update();
}

void PaCounterButton::tap()
{
    // tap() is public and can be called without going through the glyph, so a disabled button has
    // to be caught here as well.
    if (action_) {
        // The action may rebuild this button's owner; run a copy.
        const std::function<void()> action = action_;
        action();
    }
}

} // namespace features::offers
