/*
 * Shows a row of segments with a thumb that slides to the chosen one by tap, drag or arrow key.
 * The owner holds the choice: selectIndex only reports a new value through onChanged, and
 * setSelected stores it and moves the thumb. selectedIndex_ follows the stored value, while
 * highlightedIndex_ follows the gesture and decides the label colours. thumbX_ is the thumb's
 * offset inside the track, written by the spring, by the drag or by direct placement, so the
 * spring is stopped before another writer takes over. Thumb geometry depends on storedTrackWidth_,
 * which resizeEvent updates.
 */
#include "common/common_namespace.h"
#include "common/selection/app_sliding_segmented_control.h"

#include "common/widgets/app_haptics.h"
#include "common/widgets/app_motion.h"
#include "common/widgets/spring_driver.h"
#include "core/utils/app_clock.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QKeyEvent>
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

// The pointer must move more than this many pixels before a press becomes a drag; exactly 4 still
// counts as a tap.
constexpr qreal kDragSlop = 4;

QFont segmentFont()
{
    return AppFonts::atPixels(12, QFont::Medium);
}

} // namespace

AppSlidingSegmentedControl::AppSlidingSegmentedControl(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , spring_(new SpringDriver(1, 520, 32, [this](double x) {
        thumbX_ = x;
        update();
    }, this))
{
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (options_.segmentWidth) {
        setFixedWidth(qRound(*options_.segmentWidth * options_.segments.size()));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The first resize event puts the thumb in its place once a track width is known.
    syncFromWidget(false);
}

QMarginsF AppSlidingSegmentedControl::trackInset() const
{
    if (options_.trackInset)
        return *options_.trackInset;
    const qreal inset = options_.compact ? 1 : 2;
    return QMarginsF(inset, inset, inset, inset);
}

qreal AppSlidingSegmentedControl::trackWidth() const
{
    const QMarginsF inset = trackInset();
    return width() - inset.left() - inset.right();
}

qreal AppSlidingSegmentedControl::thumbWidth() const
{
    const int count = int(options_.segments.size());
    // Zero means there is no thumb to place; callers test for it before dividing by the result.
    if (count <= 0 || storedTrackWidth_ <= 0 || !std::isfinite(storedTrackWidth_))
        return 0;
    return storedTrackWidth_ / count;
}

qreal AppSlidingSegmentedControl::maxThumb() const
{
    // Largest offset of the thumb: three segments of 100 pixels allow 0 to 200.
    return thumbWidth() * std::max(int(options_.segments.size()) - 1, 0);
}

QRectF AppSlidingSegmentedControl::segmentRect(int index) const
{
    const QMarginsF inset = trackInset();
    return QRectF(inset.left() + thumbWidth() * index, inset.top(), thumbWidth(),
                  height() - inset.top() - inset.bottom());
}

QSize AppSlidingSegmentedControl::sizeHint() const
{
    if (options_.segmentWidth)
        return QSize(qRound(*options_.segmentWidth * options_.segments.size()), kHeight);
    const QFontMetrics metrics(segmentFont());
    const QMargins inset = options_.segmentInset.value_or(
        options_.compact ? QMargins(6, 1, 6, 1) : QMargins(10, 8, 10, 8));
    int widest = 0;
    for (const auto &segment : options_.segments)
        widest = std::max(widest, metrics.horizontalAdvance(segment.second));
    // Every segment gets the width of the widest label. With a widest label of 40, side insets of
    // 10 and three segments this is 60 * 3 + 4 = 184.
    return QSize(int((widest + inset.left() + inset.right()) * options_.segments.size() + 4), kHeight);
}

QSize AppSlidingSegmentedControl::minimumSizeHint() const
{
    return options_.segmentWidth ? sizeHint() : QSize(int(options_.segments.size()) * 24, kHeight);
}

int AppSlidingSegmentedControl::releaseIndex(qreal position, qreal velocity, qreal thumbWidth,
                                             int count)
{
    if (thumbWidth <= 0 || count <= 0)
        return 0;
    // Looks 0.08 seconds ahead along the release velocity, then rounds to the nearest segment. At
    // position 130 with 500 pixels per second and a thumb of 100, the projection is 170, or 1.7
    // thumbs, which gives index 2; at rest the same position gives index 1.
    const qreal projected = std::clamp(position + 0.08 * velocity, 0.0,
                                       thumbWidth * std::max(count - 1, 0));
    return std::clamp(int(std::lround(projected / thumbWidth)), 0, count - 1);
}

void AppSlidingSegmentedControl::syncFromWidget(bool animate)
{
    // A selected value that matches no segment falls back to the first one, and among duplicate
    // values the first match wins.
    int index = 0;
    for (int i = 0; i < options_.segments.size(); ++i) {
        if (options_.segments.at(i).first == options_.selected) {
            index = i;
            break;
        }
    }
    selectedIndex_ = highlightedIndex_ = index;
    if (animate && thumbWidth() > 0)
        animateThumbTo(thumbWidth() * index);
    else {
        // A spring still running would overwrite the offset set on the next line.
        spring_->stop();
        thumbX_ = thumbWidth() * index;
    }
    update();
}

void AppSlidingSegmentedControl::setSelected(const QVariant &selected)
{
    if (selected == options_.selected)
        return;
    options_.selected = selected;
    // During a drag the thumb is placed directly, so no spring runs against the pointer.
    syncFromWidget(!dragging_);
}

void AppSlidingSegmentedControl::setSegments(const Segments &segments)
{
    const bool countChanged = segments.size() != options_.segments.size();
    // Replaced before the sync below, since both the index search and the thumb width read the new
    // list.
    options_.segments = segments;
    if (options_.segmentWidth)
        setFixedWidth(qRound(*options_.segmentWidth * segments.size()));
    if (countChanged)
        syncFromWidget(!dragging_);
    // The size hint is measured from the labels, so the layout has to ask for it again even when
    // the count is unchanged.
    updateGeometry();
    update();
}

void AppSlidingSegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const qreal inner = trackWidth();
    if (inner == storedTrackWidth_)
        return;
    const bool first = storedTrackWidth_ == 0;
    // Stored even during a drag, so the release picks its target with the new width while the
    // thumb stays under the pointer's control.
    storedTrackWidth_ = inner;
    if (dragging_)
        return;
    if (first) {
        thumbX_ = thumbWidth() * selectedIndex_;
        update();
        return;
    }
    // Later width changes move the thumb on the next turn of the event loop. A drag may have
    // started by then, hence the second check; with this control as the context, the call is
    // dropped if the control is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!dragging_) {
            spring_->stop();
            thumbX_ = thumbWidth() * selectedIndex_;
            update();
        }
    });
}

void AppSlidingSegmentedControl::animateThumbTo(qreal x, qreal velocity)
{
    // The new run starts from the current thumbX_, so a change of target in mid-flight continues
    // from where the thumb is.
    spring_->stop();
    if (AppMotion::animationsDisabled()) {
        thumbX_ = x;
        update();
        return;
    }
    spring_->animateTo(thumbX_, x, velocity);
}

void AppSlidingSegmentedControl::selectIndex(int index, bool reanimate)
{
    if (index < 0 || index >= options_.segments.size())
        return;
    // The highlight changes at once, before the owner answers, and the haptic is given only for a
    // real change. After a drag the highlight is often already on the target, so nothing fires
    // twice.
    if (index != highlightedIndex_) {
        highlightedIndex_ = index;
        AppHaptics::selectionDebounced();
        update();
    }
    const QVariant value = options_.segments.at(index).first;
    // Only a value that differs from the stored one is reported. Choosing the current one again
    // can at most send the thumb back to its place, which `reanimate` asks for.
    if (value != options_.selected) {
        if (options_.onChanged)
            options_.onChanged(value);
    } else if (reanimate) {
        animateThumbTo(thumbWidth() * index);
    }
}

int AppSlidingSegmentedControl::indexAt(qreal x) const
{
    if (thumbWidth() <= 0)
        return -1;
    // Positions on the inset or beyond the ends count as the nearest segment. With an inset of 2
    // and a thumb of 100, x = 250 gives 2.48 and so index 2. A positive thumb width implies at
    // least one segment, so the upper bound is not negative.
    return std::clamp(int((x - trackInset().left()) / thumbWidth()), 0,
                      int(options_.segments.size()) - 1);
}

void AppSlidingSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressX_ = lastX_ = event->position().x();
    lastMoveMs_ = nowMs();
    velocity_ = 0;
}

void AppSlidingSegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    const qreal x = event->position().x();
    // lastX_ and lastMoveMs_ keep their press values until the threshold is passed. The first drag
    // step therefore covers the whole distance since the press: from 50 to 56 moves the thumb by
    // 6.
    if (!dragging_ && std::abs(x - pressX_) > kDragSlop) {
        dragging_ = true;
        spring_->stop();
    }
    if (!dragging_ || thumbWidth() <= 0)
        return;
    const qint64 now = nowMs();
    // Pixels per second: 6 pixels in 12 ms give 500. The divisor is at least 1 because two moves
    // can fall in the same millisecond.
    velocity_ = (x - lastX_) * 1000.0 / std::max<qint64>(now - lastMoveMs_, 1);
    lastMoveMs_ = now;
    thumbX_ = std::clamp(thumbX_ + (x - lastX_), 0.0, maxThumb());
    // Advances even when the thumb is held at an end, so turning back moves the thumb at once
    // instead of first making up the overshoot.
    lastX_ = x;
    const int under = std::clamp(int(std::lround(thumbX_ / thumbWidth())), 0,
                                 int(options_.segments.size()) - 1);
    if (under != highlightedIndex_) {
        // Only the highlight follows the drag; the owner hears of the choice on release.
        highlightedIndex_ = under;
        AppHaptics::selectionDebounced();
    }
    update();
}

void AppSlidingSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    pressed_ = false;
    if (!dragging_) {
        const int index = indexAt(event->position().x());
        if (index >= 0) {
            selectIndex(index, false);
            // Needed besides selectIndex, which does not move the thumb itself when the value is
            // new.
            animateThumbTo(thumbWidth() * index);
        } else if (!options_.segments.isEmpty()) {
            // No thumb (no width yet): taps still report the chosen value.
            selectIndex(0, false);
        }
        return;
    }
    // Cleared before selectIndex, so that a setSelected call made from onChanged animates the
    // thumb instead of placing it directly.
    dragging_ = false;
    if (thumbWidth() <= 0)
        return;
    // A release is "at rest" when the pointer stopped before letting go.
    const qreal velocity = nowMs() - lastMoveMs_ > 80 ? 0 : velocity_;
    const int target = releaseIndex(thumbX_, velocity, thumbWidth(), int(options_.segments.size()));
    selectIndex(target, true);
    // Starts the spring again with the release velocity, replacing a run begun by selectIndex or
    // by the owner's setSelected, so a flick keeps its speed.
    animateThumbTo(thumbWidth() * target, velocity);
}

void AppSlidingSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move the choice, as they do in the toolkit's own tab bars.
    const int count = int(options_.segments.size());
    if (count > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Steps from the highlighted segment and stops at the ends without wrapping around.
        const int index = std::clamp(highlightedIndex_ + step, 0, count - 1);
        selectIndex(index, false);
        animateThumbTo(thumbWidth() * index);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppSlidingSegmentedControl::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = theme.borderWidth;
    QPainterPath track;
    // Moved in by half the border width, because the pen is centred on the path and its outer half
    // would otherwise fall outside the widget.
    track.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 14, 14);
    p.fillPath(track, theme.colors.muted);
    p.setPen(QPen(theme.colors.border, bw));
    p.drawPath(track);
    if (AppKeyboard::showsFocusRing(this)) {
        // The keyboard's focus: a ring that stands out from the page, the track's border inside it.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        p.setPen(QPen(AppUiColorConstants::focusRing(theme.isDark()), 2));
        p.drawPath(ring);
    }
    // Set after the focus ring, which must not be clipped; from here on the thumb and labels stay
    // inside the track's rounded corners.
    p.setClipPath(track);

    const QMarginsF inset = trackInset();
    if (!options_.segments.isEmpty() && thumbWidth() > 0) {
        QPainterPath thumb;
        thumb.addRoundedRect(QRectF(inset.left() + thumbX_, inset.top(), thumbWidth(),
                                    height() - inset.top() - inset.bottom()),
                             12, 12);
        p.fillPath(thumb, theme.colors.primary);
    }
    p.setFont(segmentFont());
    const QFontMetrics metrics(segmentFont());
    const QMargins segInset = options_.segmentInset.value_or(
        options_.compact ? QMargins(6, 1, 6, 1) : QMargins(10, 8, 10, 8));
    for (int i = 0; i < options_.segments.size(); ++i) {
        const QRectF box = segmentRect(i).marginsRemoved(QMarginsF(segInset));
        // Follows the highlight rather than the stored choice, so during a drag the colours change
        // as the thumb passes the midpoint between two segments.
        p.setPen(i == highlightedIndex_ ? theme.colors.primaryForeground
                                        : theme.colors.mutedForeground);
        const QString label = options_.segments.at(i).second;
        // One line, scaled down rather than wrapped when it does not fit.
        const qreal natural = metrics.horizontalAdvance(label);
        if (natural > box.width() && box.width() > 0) {
            p.save();
            // A label of 80 pixels in a box of 60 is scaled by 0.75. The rectangle below is given
            // in unscaled units, 80 wide and box height / 0.75 high, so after scaling it fills the
            // box exactly.
            const qreal s = box.width() / natural;
            p.translate(box.center());
            p.scale(s, s);
            p.drawText(QRectF(-natural / 2, -box.height() / (2 * s), natural, box.height() / s),
                       Qt::AlignCenter, label);
            p.restore();
        } else {
            p.drawText(box, Qt::AlignCenter, label);
        }
    }
}

} // namespace common
