/*
 * Paints a two-state switch and turns clicks, drags and keys into requests for a change. The
 * picture follows offset_, the thumb position (0 off, 20 on), while value_ holds the state the
 * caller last gave. A request goes through toggle(), which only calls onChanged_; value_ changes
 * when the caller answers through setValue(), and that sends the thumb to its new end. The spring
 * writes offset_ step by step and repaints. A drag writes offset_ itself, so it stops the spring
 * first.
 */
#include "common/common_namespace.h"
#include "common/selection/app_switch.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_motion.h"
#include "common/widgets/spring_driver.h"
#include "core/utils/app_clock.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

// The pointer's speed is measured on the app's clock, which tests drive.
qint64 nowMs()
{
    return AppClock::instance().nowMicroseconds() / 1000;
}

// Mixes linearly, alpha included: t = 0 gives from, t = 1 gives to. Keep t within that range,
// since a t outside it can push alpha beyond 0 to 1, which QColor rejects.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// A press that moves no more than this many pixels still counts as a tap.
constexpr qreal kDragSlop = 3;
// Free pixels on each side of the 58 x 28 track. The glow reaches into them as well as the focus
// ring.
constexpr int kRingRoom = 3;

} // namespace

AppSwitch::AppSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , value_(value)
    , onChanged_(std::move(onChanged))
    , offset_(value ? kTravel : 0)
    , spring_(new SpringDriver(1, 380, 22, [this](double x) {
        // The spring's position is stored unclamped; paintEvent() clamps the colour fraction it
        // derives from it.
        offset_ = x;
        update();
    }, this))
{
    // The track with room around it for the keyboard's focus ring.
    setFixedSize(58 + 2 * kRingRoom, 28 + 2 * kRingRoom);
    setAccessibleName(QString());
    setFocusPolicy(isInteractive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AppSwitch::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    setFocusPolicy(isInteractive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

bool AppSwitch::isAnimating() const
{
    return spring_->isRunning();
}

// Only a real change gives haptic feedback. Being given the same value again means the caller kept
// its state, so a displaced thumb goes back, except during a press, when moving it would pull it
// away from the pointer.
void AppSwitch::setValue(bool value)
{
    if (value != value_) {
        value_ = value;
        animateToTarget();
        AppHaptics::selection();
    } else if (!pressed_) {
        snapThumbToValue();
    }
}

void AppSwitch::setPressed(bool pressed)
{
    if (!isInteractive() || pressed_ == pressed)
        return;
    pressed_ = pressed;
    update();
}

// Starts from the current offset_, so a movement that is interrupted carries on from where the
// thumb is drawn. With animations disabled the thumb jumps to its end and no spring runs.
void AppSwitch::animateToTarget(qreal velocity)
{
    spring_->stop();
    if (AppMotion::animationsDisabled()) {
        offset_ = target();
        update();
        return;
    }
    spring_->animateTo(offset_, target(), velocity);
}

// Differences under half a pixel are left alone: 19.7 with a target of 20 stays, 12 with a target
// of 0 springs back.
void AppSwitch::snapThumbToValue()
{
    if (std::abs(offset_ - target()) >= 0.5)
        animateToTarget();
}

// Passes on the opposite of value_ without changing value_ itself. If a drag from off ends at 12
// and the caller refuses, value_ is still false, so the deferred check finds the thumb 12 px from
// its target and returns it. The timer is tied to this widget and does not fire once the widget is
// gone.
void AppSwitch::toggle()
{
    if (!onChanged_)
        return;
    onChanged_(!value_);
    // After the frame: a caller that kept the old value gets its thumb back.
    QTimer::singleShot(0, this, [this] { snapThumbToValue(); });
}

void AppSwitch::mousePressEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton)
        return;
    setPressed(true);
    dragging_ = false;
    pressX_ = lastX_ = event->position().x();
    lastMoveMs_ = nowMs();
    velocity_ = 0;
}

void AppSwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (!isInteractive() || !pressed_)
        return;
    const qreal x = event->position().x();
    // Until the slop is exceeded, lastX_ and lastMoveMs_ keep their values from the press. The
    // first drag step therefore covers the whole way since then: pressed at 10 and moved to 14,
    // the thumb moves 4 px.
    if (!dragging_ && std::abs(x - pressX_) > kDragSlop) {
        dragging_ = true;
        spring_->stop();
    }
    if (!dragging_)
        return;
    const qint64 now = nowMs();
    // At least 1 ms, so two events in the same millisecond do not divide by zero. A step of 4 px
    // in 16 ms gives 250 px/s.
    const qint64 dt = std::max<qint64>(now - lastMoveMs_, 1);
    velocity_ = (x - lastX_) * 1000.0 / dt;
    offset_ = std::clamp(offset_ + (x - lastX_), 0.0, kTravel);
    lastX_ = x;
    lastMoveMs_ = now;
    update();
}

void AppSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isInteractive() || !pressed_)
        return;
    // Must come before toggle(): a caller that answers at once with the old value gets its thumb
    // back from setValue() only when no press is active.
    setPressed(false);
    if (!dragging_) {
        toggle();
        return;
    }
    dragging_ = false;
    // Exactly half way counts as off.
    if ((offset_ > kTravel / 2) == value_)
        animateToTarget(velocity_);
    else
        toggle();
    Q_UNUSED(event);
}

void AppSwitch::keyPressEvent(QKeyEvent *event)
{
    if (isInteractive()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Everything derives from offset_ and the theme at each repaint. The ring is drawn in widget
// coordinates; after the translate, the track and thumb use the plain 58 x 28 space.
void AppSwitch::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const bool light = !theme.isDark();
    const AppUiColorConstants::SwitchColors look = AppUiColorConstants::switchColors(theme.isDark());
    const qreal p = offset_;
    const qreal t = std::clamp(p / kTravel, 0.0, 1.0);
    const QColor active = theme.colors.primary;
    const QColor inactive = theme.colors.secondary;
    const QColor inactiveBorder = withAlpha(inactive, light ? 0.55 : 0.35);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (AppKeyboard::showsFocusRing(this) && isInteractive()) {
        painter.setPen(QPen(AppUiColorConstants::focusRing(theme.isDark()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }
    painter.translate(kRingRoom, kRingRoom);
    if (!isInteractive())
        painter.setOpacity(0.5);

    const QColor track = blend(inactive, active, t);
    const QColor highlight = blend(track, look.sheen, 0.14 * t);
    // Inset by half a pixel so that the 1 px outline fills whole pixels and ends exactly at 58 x
    // 28.
    const QRectF box(0.5, 0.5, 57, 27);
    QPainterPath stadium;
    stadium.addRoundedRect(box, 13.5, 13.5);
    if (t > 0.02) {
        // The glow: the active colour faintly under the track, a pixel lower.
        for (int i = 5; i >= 1; --i) {
            QPainterPath glow;
            // The five layers overlap, so the glow is densest near the track and fades outwards.
            // The largest ends at 27.5 + 1 + 2.5 = 31, just inside the room below the track.
            glow.addRoundedRect(box.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5),
                                14 + i * 0.5, 14 + i * 0.5);
            painter.fillPath(glow, withAlpha(active, 0.22 * t / 5));
        }
    }
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, highlight);
    fill.setColorAt(1, track);
    painter.fillPath(stadium, fill);
    painter.setPen(QPen(blend(inactiveBorder, withAlpha(active, 0.35), t), 1));
    painter.drawPath(stadium);

    // The thumb stretches toward the middle of its travel and grows a little while pressed.
    const qreal stretch = std::clamp((1 - 2 * std::abs(t - 0.5)) * 0.1 + 1, 1.0, 1.14);
    const qreal pressScale = pressed_ ? 1.04 : 1.0;
    // Leaves 2 px to the track at both ends: 2 to 36 when off, 22 to 56 when on.
    QRectF thumb(p + 2, 2, 34, 24);
    painter.save();
    // Stretching holds the edge nearer to the track's end in place, so the thumb grows toward the
    // middle and not over the end. Half way, at t = 0.5, the factor is 1.1 and the right edge
    // stays at 46.
    const qreal anchorX = t >= 0.5 ? thumb.right() : thumb.left();
    painter.translate(anchorX, thumb.center().y());
    painter.scale(stretch, 1);
    painter.translate(-anchorX, -thumb.center().y());
    // The press scale works around the thumb's centre, so it grows evenly on all sides.
    painter.translate(thumb.center());
    painter.scale(pressScale, pressScale);
    painter.translate(-thumb.center());

    const QColor base = look.thumb;
    QPainterPath thumbPath;
    thumbPath.addRoundedRect(thumb, 12, 12);
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(thumb.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5),
                              12 + i * 0.5, 12 + i * 0.5);
        painter.fillPath(shadow, look.thumbShadow);
    }
    QLinearGradient thumbFill(thumb.topLeft(), thumb.bottomLeft());
    thumbFill.setColorAt(0, blend(base, look.sheen, 0.2));
    thumbFill.setColorAt(0.55, base);
    thumbFill.setColorAt(1, blend(base, look.thumbShade, 0.25));
    painter.fillPath(thumbPath, thumbFill);
    painter.setPen(QPen(look.thumbOutline, 0.5));
    painter.drawPath(thumbPath);
    // Gloss and inner rim.
    const QRectF gloss(thumb.left() + 6.72, thumb.top() + 3.36, thumb.width() - 13.44, 7.68);
    QLinearGradient glossFill(gloss.topLeft(), gloss.bottomLeft());
    glossFill.setColorAt(0, withAlpha(look.sheen, 0.4));
    glossFill.setColorAt(1, withAlpha(look.sheen, 0));
    QPainterPath glossPath;
    glossPath.addRoundedRect(gloss, 3.84, 3.84);
    painter.fillPath(glossPath, glossFill);
    painter.setPen(QPen(look.thumbRim, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(thumb.adjusted(1, 1, -1, -1), 11, 11);
    painter.restore();
}

} // namespace common
