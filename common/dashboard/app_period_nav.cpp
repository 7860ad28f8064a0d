/*
 * Draws and drives a period switcher: two chevrons around a label that also takes swipes, taps and
 * Return. Clicks and swipes meet in goPrevious() and goNext(), which note the direction and call
 * the owner back; the owner answers with setLabel(), which starts the slide. The chevrons and the
 * label area keep no copy of the options but read them from the navigator at paint time.
 * PeriodLabelArea stands outside the anonymous namespace because the header befriends it by name.
 */
#include "common/common_namespace.h"
#include "common/dashboard/app_period_nav.h"

#include "common/widgets/app_keyboard_button.h"

#include "common/widgets/app_haptics.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace common {

namespace {

// A chevron that asks `dimmed` at each paint instead of storing a state, so an update() is enough
// after the option changes. It only looks disabled: the click still arrives, which lets the
// navigator answer with a warning haptic. The callback is called unchecked and must not be empty.
class ChevronButton : public AppKeyboardButton {
public:
    ChevronButton(AppIconData icon, qreal iconSize, std::function<bool()> dimmed)
        : icon_(icon)
        , iconSize_(iconSize)
        , dimmed_(std::move(dimmed))
    {
        // 8 px of room on each side of the icon: an icon of 24 makes a 40 × 40 button.
        setFixedSize(qRound(iconSize) + 16, qRound(iconSize) + 16);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &colors = VyrelThemeScope::current().colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor hover = colors.foreground;
            hover.setAlphaF(isDown() ? 0.12 : 0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        }
        QColor color = colors.foreground;
        if (dimmed_()) {
            color = colors.mutedForeground;
            color.setAlphaF(0.45);
        }
        AppDuziva::paint(p, QRectF(rect()), icon_, iconSize_, color);
    }

private:
    AppIconData icon_;
    qreal iconSize_;
    std::function<bool()> dimmed_;
};

} // namespace

// The label and its caption; a new label slides in over 240 ms from the side of the move while
// the old one slides out the other way, both fading.
class PeriodLabelArea : public QWidget {
public:
    explicit PeriodLabelArea(AppPeriodNav *nav)
        : nav_(nav)
        , switch_(new QVariantAnimation(this))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        switch_->setDuration(240);
        switch_->setEasingCurve(QEasingCurve::OutCubic);
        switch_->setStartValue(0.0);
        switch_->setEndValue(1.0);
        connect(switch_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        // From here on only the current label is drawn, until the next switchTo().
        connect(switch_, &QVariantAnimation::finished, this, [this] { oldKey_.clear(); update(); });
        setAttribute(Qt::WA_Hover);
    }

    // Joins both texts so that one comparison covers them: "March" with "2024" gives "March", a
    // line break, "2024". Without a caption the key is the label alone.
    static QString keyOf(const QString &label, const QString &caption)
    {
        return caption.isEmpty() ? label : label + QLatin1Char('\n') + caption;
    }

    // Takes only the outgoing texts, since paintEvent() reads the new ones from the navigator's
    // options. Called during a slide, it starts again from 0 with the label that was just coming
    // in as the old one.
    void switchTo(const QString &oldLabel, const QString &oldCaption)
    {
        oldLabel_ = oldLabel;
        oldCaption_ = oldCaption;
        oldKey_ = keyOf(oldLabel, oldCaption);
        // Stopping midway does not emit finished(), so the key set above is not cleared. Without
        // the stop, start() would do nothing on a running animation.
        switch_->stop();
        switch_->start();
    }

    bool isSwitching() const { return switch_->state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override
    {
        // The vertical policy is fixed, so this sets the height. Room for the caption is counted
        // even when there is none, which keeps the height steady between periods. With a 16 px
        // label and a 10 px caption: 8 + 18 + 2 + 10 + 8 + 4 = 50.
        return QSize(160, 8 + labelFont().pixelSize() * 115 / 100 + 2 + captionFont().pixelSize() + 8 + 4);
    }

protected:
    QFont labelFont() const
    {
        VyrelTextStyle s = VyrelThemeScope::current().typography.step(4).withWeight(600);
        return s.font();
    }
    QFont captionFont() const
    {
        return VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(500).font();
    }

    // Draws one label with its caption, shifted by dx and centred vertically as a block. In a
    // height of 50, lines of 20 and 12 start at 9; a label of 20 alone starts at 15. The opacity
    // stays set on the painter, so each call gives its own.
    void drawColumn(QPainter &p, const QString &label, const QString &caption, qreal dx, qreal opacity)
    {
        const auto &colors = VyrelThemeScope::current().colors;
        p.setOpacity(opacity);
        const QFontMetrics lm(labelFont());
        const QFontMetrics cm(captionFont());
        const int total = lm.height() + (caption.isEmpty() ? 0 : cm.height());
        const int top = (height() - total) / 2;
        p.setFont(labelFont());
        p.setPen(colors.foreground);
        p.drawText(QRectF(dx, top, width(), lm.height()), Qt::AlignCenter,
                   lm.elidedText(label, Qt::ElideRight, width() - 8));
        if (!caption.isEmpty()) {
            p.setFont(captionFont());
            p.setPen(colors.mutedForeground);
            p.drawText(QRectF(dx, top + lm.height(), width(), cm.height()), Qt::AlignCenter,
                       cm.elidedText(caption, Qt::ElideRight, width() - 8));
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Keeps the sliding columns, which start or end a full width away, inside the area.
        p.setClipRect(rect());
        if (nav_->options_.onLabelTap && (underMouse() || hasFocus())) {
            QColor hover = VyrelThemeScope::current().colors.foreground;
            hover.setAlphaF(0.05);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
        }
        // At rest t is 1, which puts the current label at offset 0 with full opacity. For a width
        // of 200, direction 1 and t = 0.25, the old label is at -50 with opacity 0.75 and the new
        // one at 150 with 0.25. Direction -1 mirrors both offsets.
        const qreal t = isSwitching() ? switch_->currentValue().toReal() : 1.0;
        const int dir = nav_->direction_;
        if (t < 1.0 && !oldKey_.isEmpty())
            drawColumn(p, oldLabel_, oldCaption_, -dir * width() * t, 1.0 - t);
        drawColumn(p, nav_->options_.label, nav_->options_.caption, dir * width() * (1.0 - t), t);
    }

    // Starts a fresh gesture: samples or a drag mark left from the last one would distort the next
    // release. The base handler is not called because it would ignore the event, and the moves and
    // the release would then go to the parent.
    void mousePressEvent(QMouseEvent *event) override
    {
        pressX_ = lastX_ = event->position().x();
        samples_.clear();
        clock_.start();
        moved_ = false;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const qreal x = event->position().x();
        // Up to 6 px still counts as a tap. Once passed, the mark stays until the next press, so
        // dragging back to the start does not turn the gesture into a tap.
        if (std::abs(x - pressX_) > 6)
            moved_ = true;
        samples_.append({clock_.elapsed(), x});
        while (samples_.size() > 6)
            samples_.removeFirst();
        lastX_ = x;
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (moved_) {
            // Velocity over the last few samples of the drag.
            qreal velocity = 0;
            if (samples_.size() >= 2) {
                const auto &first = samples_.first();
                const auto &last = samples_.last();
                // Milliseconds to seconds, with at least 1 ms so that two samples of the same
                // instant do not divide by zero. From x = 80 at 100 ms to x = 50 at 150 ms is -30
                // / 0.05 = -600 px per second, a step forward.
                const qreal dt = std::max<qint64>(last.first - first.first, 1) / 1000.0;
                velocity = (last.second - first.second) / dt;
            }
            nav_->handleSwipeVelocity(velocity);
            // A drag never also counts as a tap, even when it was too slow to step.
            return;
        }
        if (nav_->options_.onLabelTap && rect().contains(event->position().toPoint()))
            nav_->options_.onLabelTap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (nav_->options_.onLabelTap
            && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            nav_->options_.onLabelTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AppPeriodNav *nav_;
    QVariantAnimation *switch_;
    QString oldLabel_;
    QString oldCaption_;
    QString oldKey_;
    qreal pressX_ = 0;
    qreal lastX_ = 0;
    bool moved_ = false;
    QElapsedTimer clock_;
    QList<QPair<qint64, qreal>> samples_;
};

AppPeriodNav::AppPeriodNav(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    previous_ = new ChevronButton(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronLeft),
                                  options_.iconSize, [this] { return !options_.previousEnabled; });
    next_ = new ChevronButton(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronRight),
                              options_.iconSize, [this] { return !options_.nextEnabled; });
    previous_->setToolTip(options_.previousTooltip);
    previous_->setAccessibleName(options_.previousTooltip);
    next_->setToolTip(options_.nextTooltip);
    next_->setAccessibleName(options_.nextTooltip);
    auto *area = new PeriodLabelArea(this);
    labelArea_ = area;
    // Without a tap callback the area keeps the default focus policy of a plain widget, so the
    // keyboard skips it. Swipes work either way.
    if (options_.onLabelTap) {
        area->setCursor(Qt::PointingHandCursor);
        area->setFocusPolicy(Qt::StrongFocus);
        area->setAccessibleName(options_.labelTapLabel);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(previous_);
    row->addWidget(labelArea_, 1);
    row->addWidget(next_);
    connect(previous_, &QAbstractButton::clicked, this, &AppPeriodNav::goPrevious);
    connect(next_, &QAbstractButton::clicked, this, &AppPeriodNav::goNext);
}

void AppPeriodNav::goPrevious()
{
    if (!options_.previousEnabled) {
        // Mirrors the disabled next button.
        AppHaptics::warning();
        return;
    }
    // Set before the callback, since the owner may call setLabel() from inside it and the slide
    // reads the direction. It keeps its value afterwards, so a label set without a step slides the
    // way of the last one.
    direction_ = -1;
    AppHaptics::selection();
    if (options_.onPrevious)
        options_.onPrevious();
}

void AppPeriodNav::goNext()
{
    if (!options_.nextEnabled) {
        AppHaptics::warning();
        return;
    }
    direction_ = 1;
    AppHaptics::selection();
    if (options_.onNext)
        options_.onNext();
}

// Dragging left moves forward. The limit itself counts: -48 steps, -47 does nothing. A swipe
// towards a disabled side ends in the warning, as a click does.
void AppPeriodNav::handleSwipeVelocity(qreal velocity)
{
    if (velocity <= -kSwipeVelocity)
        goNext();
    else if (velocity >= kSwipeVelocity)
        goPrevious();
}

void AppPeriodNav::setLabel(const QString &label, const QString &caption)
{
    // The same texts again start no slide, so an owner may call this on every refresh.
    if (PeriodLabelArea::keyOf(label, caption) == PeriodLabelArea::keyOf(options_.label, options_.caption))
        return;
    const QString oldLabel = options_.label;
    const QString oldCaption = options_.caption;
    options_.label = label;
    options_.caption = caption;
    static_cast<PeriodLabelArea *>(labelArea_)->switchTo(oldLabel, oldCaption);
}

void AppPeriodNav::setNextEnabled(bool enabled)
{
    options_.nextEnabled = enabled;
    // A repaint is enough, because the chevron's callback reads the option just written.
    next_->update();
}

bool AppPeriodNav::isSwitching() const
{
    return static_cast<PeriodLabelArea *>(labelArea_)->isSwitching();
}

} // namespace common
