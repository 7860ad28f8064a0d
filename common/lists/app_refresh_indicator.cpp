/*
 * Wraps a scroll area and turns a downward drag from its top, or the refresh key, into a run of
 * the caller's asynchronous action. The event filter on the child's viewport translates pointer
 * movement into pull_ and status_; the badge's look and position derive from these, refreshing_
 * and the spin, and layoutBadge applies them. Both triggers meet in refresh(), which starts
 * handleRefresh unless a refresh is running. That coroutine can outlive the widget, so after a
 * wait it checks a shared flag, cleared by the destructor, before touching members.
 */
#include "common/common_namespace.h"
#include "common/lists/app_refresh_indicator.h"

#include "common/widgets/app_haptics.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/theme_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractScrollArea>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace common {

namespace {

constexpr char32_t kRefreshGlyph = 57451;
// Measured in pull, which is half the pointer's travel: the badge appears after 24 px of dragging.
constexpr qreal kBadgeShowDistance = 12;

// Keeps no state of its own: each paint reads opacity, scale and rotation from the owner, so a
// change there only needs an update().
class RefreshBadge : public QWidget {
public:
    explicit RefreshBadge(AppRefreshIndicator *owner)
        : owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Leaves 4 px around the surface for the shadow, whose widest disc reaches 20 + 2.1 + 1 =
        // 23.1 px down from the centre of the 48 px widget.
        setFixedSize(int(AppRefreshIndicator::kBadgeSize) + 8, int(AppRefreshIndicator::kBadgeSize) + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &base = VyrelThemeScope::isDark() ? ThemeConstants::darkTheme()
                                                     : ThemeConstants::lightTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(owner_->badgeOpacity());
        const QPointF centre(width() / 2.0, width() / 2.0);
        // With the origin at the centre, scaling and rotating leave the badge in its place.
        p.translate(centre);
        p.scale(owner_->badgeScale(), owner_->badgeScale());
        const qreal r = AppRefreshIndicator::kBadgeSize / 2;
        // Elevation 2: a soft shadow a little below the surface.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppUiColorConstants::refreshBadgeShadow());
            p.drawEllipse(QPointF(0, 1.0), r + i * 0.7, r + i * 0.7);
        }
        p.setBrush(base.surface);
        p.drawEllipse(QPointF(0, 0), r, r);
        // Turned only after the shadow and surface are drawn, so the shadow stays below while the
        // glyph rotates.
        p.rotate(owner_->badgeRotationTurns() * 360.0);
        AppDuziva::paint(p, QRectF(-11, -11, 22, 22), AppIconData::duziva(kRefreshGlyph), 22,
                         base.primary);
    }

private:
    AppRefreshIndicator *owner_;
};

} // namespace

AppRefreshIndicator::AppRefreshIndicator(RefreshAction onRefresh, QAbstractScrollArea *child,
                                         qreal edgeOffset, qreal displacement, QWidget *parent)
    : QWidget(parent)
    , onRefresh_(std::move(onRefresh))
    , child_(child)
    , badge_(new RefreshBadge(this))
    , spin_(new QVariantAnimation(this))
    , edgeOffset_(edgeOffset)
    , displacement_(displacement)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    // A scroll area receives its mouse events through the viewport, so the filter has to sit
    // there.
    child_->viewport()->installEventFilter(this);
    // A child of the indicator but not part of its layout, so it floats over the list.
    badge_->setParent(this);
    badge_->hide();
    badge_->raise();

    spin_->setStartValue(0.0);
    spin_->setEndValue(1.0);
    spin_->setDuration(900);
    connect(spin_, &QVariantAnimation::valueChanged, badge_, qOverload<>(&QWidget::update));

    auto *shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is on this widget or inside it.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &AppRefreshIndicator::refresh);
}

AppRefreshIndicator::~AppRefreshIndicator()
{
    // A refresh finishing after this point must not touch the spin or the badge.
    *alive_ = false;
}

bool AppRefreshIndicator::atTop() const
{
    const QScrollBar *bar = child_->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

// Holds at 1 while armed, snapping or refreshing. Otherwise a pull of 40 gives 0.5, and from that
// opacity 0.5, scale 0.775, 0.425 turns and, with the default offsets, a top of 20.
qreal AppRefreshIndicator::pullProgress() const
{
    if (refreshing_ || status_ == Status::armed || status_ == Status::snap)
        return 1;
    return std::clamp(pull_ / kArmDistance, 0.0, 1.0);
}

bool AppRefreshIndicator::badgeVisible() const
{
    return refreshing_ || pull_ >= kBadgeShowDistance || status_ == Status::armed
           || status_ == Status::snap;
}

qreal AppRefreshIndicator::badgeOpacity() const
{
    return refreshing_ ? 1.0 : pullProgress();
}

qreal AppRefreshIndicator::badgeScale() const
{
    return refreshing_ ? 1.0 : 0.55 + 0.45 * pullProgress();
}

qreal AppRefreshIndicator::badgeRotationTurns() const
{
    // The pull turns the glyph by at most 0.85 of a turn; during a refresh the spin's own 0 to 1
    // value takes over.
    return refreshing_ ? spin_->currentValue().toReal() : pullProgress() * 0.85;
}

qreal AppRefreshIndicator::badgeTop() const
{
    return edgeOffset_ + displacement_ * pullProgress();
}

void AppRefreshIndicator::layoutBadge()
{
    badge_->setVisible(badgeVisible());
    // The 4 px taken off are the shadow margin, so the visible circle rather than the widget
    // starts at badgeTop().
    badge_->move((width() - badge_->width()) / 2, qRound(badgeTop()) - 4);
    badge_->raise();
    badge_->update();
}

void AppRefreshIndicator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBadge();
}

void AppRefreshIndicator::setPull(qreal distance)
{
    // Changes of up to 0.5 are skipped to save relayouts. They are measured against the stored
    // pull_, so slow movement adds up and gets through. Zero is exempt, otherwise a pull of 0.3
    // could not return to rest.
    if (distance != 0 && std::abs(distance - pull_) <= 0.5)
        return;
    if (distance == 0 && pull_ == 0)
        return;
    pull_ = distance;
    layoutBadge();
}

void AppRefreshIndicator::setStatus(Status status)
{
    status_ = status;
    // The resting states drop the pull, which hides the badge; the others keep it.
    if (status == Status::none || status == Status::canceled || status == Status::done)
        pull_ = 0;
    layoutBadge();
}

bool AppRefreshIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != child_->viewport() || refreshing_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The press is only noted and passed on, so a plain click still works.
        if (mouse->button() == Qt::LeftButton && atTop()) {
            dragging_ = true;
            dragStartY_ = mouse->position().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // 160 px of pointer travel gives 80, the arming distance. Movement above the starting
        // point counts as 0.
        const qreal d = std::max(0.0, (mouse->position().y() - dragStartY_) * kPullResistance);
        if (d > 0 && status_ == Status::none)
            setStatus(Status::drag);
        setPull(d);
        // Arming requires the drag state, which is why that is set first: one large step can then
        // start and arm the pull in the same event. Moving back below 80 disarms it before the
        // release.
        if (status_ == Status::drag && d >= kArmDistance)
            setStatus(Status::armed);
        else if (status_ == Status::armed && d < kArmDistance)
            setStatus(Status::drag);
        // Felt once per pull: wavering around 80 does not repeat it, only going back to 0 or
        // releasing allows it again.
        if (d >= kArmDistance && !hapticPlayed_) {
            hapticPlayed_ = true;
            AppHaptics::selection();
        } else if (d <= 0) {
            hapticPlayed_ = false;
        }
        // While pulling, the list itself does not react to the drag.
        if (d > 0)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragging_)
            break;
        dragging_ = false;
        hapticPlayed_ = false;
        if (status_ == Status::armed) {
            // Snap keeps the badge at full progress until handleRefresh takes over within the next
            // call.
            setStatus(Status::snap);
            refresh();
            return true;
        }
        if (status_ == Status::drag) {
            setStatus(Status::canceled);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AppRefreshIndicator::refresh()
{
    if (refreshing_)
        return;
    // A QCoro task starts at once and keeps running when the returned object is dropped, so
    // nothing waits for it here.
    handleRefresh();
}

QCoro::Task<> AppRefreshIndicator::handleRefresh()
{
    // Copied into the coroutine's own frame, where it stays readable after the widget and its
    // members are gone.
    const std::shared_ptr<bool> alive = alive_;
    // Set before the first wait, so a second refresh() during the action returns early and the
    // event filter leaves the mouse alone.
    refreshing_ = true;
    status_ = Status::refresh;
    spin_->setLoopCount(-1);
    spin_->start();
    layoutBadge();
    QString failure;
    try {
        if (onRefresh_)
            co_await onRefresh_();
        if (*alive)
            co_await AppHaptics::selection();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The clean-up below runs either way; the failure itself belongs to the screen's refresh
    // action, which reports it to the user. Here it is only put on the log.
    if (!failure.isEmpty())
        qDebug().noquote() << QStringLiteral("Pull to refresh failed: ") + failure;
    if (!*alive)
        co_return;
    refreshing_ = false;
    hapticPlayed_ = false;
    spin_->stop();
    // Rewinds the spin, so the next refresh starts from an unturned glyph.
    spin_->setCurrentTime(0);
    // With refreshing_ off, visibility depends on pull_ and status_ again; both must be at rest
    // for layoutBadge to hide the badge.
    pull_ = 0;
    if (status_ == Status::snap || status_ == Status::refresh)
        status_ = Status::done;
    layoutBadge();
}

} // namespace common
