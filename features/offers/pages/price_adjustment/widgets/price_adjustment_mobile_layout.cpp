/*
 * Fills the widget with a scroll area and floats a pinned header on top, whose height follows the
 * scroll offset. HeaderGeometry is the shared model: measure() writes heights into it, the reveal
 * animation writes chromeReveal, and placeHeader() turns it and the scroll value into the spacer
 * height, the header's rectangle and the cross-fade. Code that changes geometry_ has to call
 * placeHeader() afterwards, since nothing watches the fields. Scroll notifications that reach
 * event() go to the shell controller, and its visibility signal comes back through
 * updateChromeTarget().
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_mobile_layout.h"

#include "common/inputs/form_card_width_limiter.h"
#include "core/stores/app_settings.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_adjustment_panel.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_below_cost_banner.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_offer_price_notice.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_footer_actions.h"
#include "features/offers/pages/price_adjustment/widgets/price_card.h"
#include "features/offers/pages/price_adjustment/widgets/price_sticky_summary_bar.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"
#include "ui/shell/scroll_notification_event.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace features::offers {

namespace {

constexpr int kRevealMs = 200;
// Least height of the title below the top padding: a size hint of 40 gives 56, a hint of 64 stays
// 64.
constexpr qreal kTitleFallback = 56;
// Small changes of a measured height are noise from fractional layout; they do not rebuild.
constexpr qreal kMeasureThreshold = 0.5;

} // namespace

qreal PriceAdjustmentMobileLayout::HeaderGeometry::titleBandHeight() const
{
    // titleHeight includes topPadding, so the band is what remains below it: 80 with a padding of
    // 24 gives 56. The floor of 0 covers a padding larger than the title height.
    return std::max<qreal>(0, titleHeight - topPadding);
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::topInset() const
{
    // The band scales with the reveal while the padding stays. Padding 24, band 56 and
    // chromeReveal 0.5 give 24 + 28 = 52.
    return topPadding + titleBandHeight() * chromeReveal;
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::expandedContent() const
{
    // The 16 is 8 px above and 8 px below the card and matches the + 8 offset in Header::place().
    // collapsedContent() does the same for the bar, so these numbers change together.
    return priceCardHeight + 16;
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::collapsedContent() const
{
    return collapsedBarHeight + 16;
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::progress(qreal shrinkOffset) const
{
    // The distance over which the header shrinks. Heights of 176 and 76 give 192 - 92 = 100, so an
    // offset of 50 is 0.5 and anything from 100 on is 1. The floor keeps the division valid when
    // card and bar are equally high.
    const qreal range = std::max<qreal>(1, expandedContent() - collapsedContent());
    return std::clamp(shrinkOffset / range, 0.0, 1.0);
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::cardFade(qreal progress)
{
    // The card is gone before the collapse ends: at 0.5 its opacity is 0.325, and from about 0.74
    // (1 / 1.35) it is 0.
    return std::clamp(1 - 1.35 * progress, 0.0, 1.0);
}

qreal PriceAdjustmentMobileLayout::HeaderGeometry::barFade(qreal progress)
{
    // The bar starts to appear after 0.35 and is opaque at 1. At 0.5 it has about 0.23, so from
    // 0.35 to 0.74 both layers show in part.
    return std::clamp((progress - 0.35) / 0.65, 0.0, 1.0);
}

// The pinned header: the title band (faded and clipped with the shell chrome) over the price
// area, where the price card and the summary bar cross-fade as the content scrolls.
class PriceAdjustmentMobileLayout::Header : public AppGlassChrome {
public:
    // Takes over the card and the bar as children; the caller creates them first and may keep its
    // pointers. Each opacity effect belongs to the widget it is set on, so setting another effect
    // on one of those widgets would delete it and leave the pointer here dangling.
    Header(PriceCard *card, PriceStickySummaryBar *bar, std::function<void()> onBack)
        : AppGlassChrome(AppGlassEdge::top)
        , title_(new AppNestedPageHeader(QString(), std::nullopt, {}, true, std::move(onBack)))
        , titleClip_(new QWidget(this))
        , card_(card)
        , bar_(bar)
        , cardFade_(new QGraphicsOpacityEffect(card))
        , barFade_(new QGraphicsOpacityEffect(bar))
    {
        setObjectName(QStringLiteral("priceStickyHeader"));
        titleClip_->setObjectName(QStringLiteral("priceStickyTitleBand"));
        title_->setParent(titleClip_);
        VyrelThemeScope::translateLabel(title_->titleLabel(), QStringLiteral("price_adjustment_title"));
        titleFade_ = new QGraphicsOpacityEffect(titleClip_);
        titleClip_->setGraphicsEffect(titleFade_);
        card_->setParent(this);
        bar_->setParent(this);
        card_->setGraphicsEffect(cardFade_);
        bar_->setGraphicsEffect(barFade_);
    }

    AppNestedPageHeader *title() const { return title_; }
    qreal titleNaturalHeight() const { return title_->sizeHint().height(); }

    // Lays out all layers from width(), so the header needs its new geometry before this call;
    // placeHeader() keeps that order.
    void place(const HeaderGeometry &g, qreal shrink)
    {
        const qreal v = g.progress(shrink);
        const int w = width();
        // The clip gets the revealed height and the title inside keeps its full height, so a
        // half-revealed title is cut off at the bottom instead of squeezed. A band of 56 at 0.25
        // leaves a 14 px clip.
        const qreal band = g.titleBandHeight() * g.chromeReveal;
        titleClip_->setGeometry(0, int(g.topPadding), w, int(std::round(band)));
        title_->setGeometry(0, 0, w, int(std::round(g.titleBandHeight())));
        titleFade_->setOpacity(g.chromeReveal);
        titleClip_->setVisible(band > 0.5);

        const qreal areaTop = g.topInset();
        // Has to match the width that measure() gives to heightForWidth(), or the card would get a
        // height worked out for another width. The 16 leaves at least 8 px on each side.
        const int inner = std::min(w - 16, PriceAdjustmentConstants::kFormMaxWidth);
        const int left = (w - inner) / 2;
        // The card stays in place and is cut off by the shrinking header.
        card_->setGeometry(left, int(areaTop + 8), inner, int(g.priceCardHeight));
        bar_->setGeometry(left, int(areaTop + 8), inner, int(g.collapsedBarHeight));
        cardFade_->setOpacity(HeaderGeometry::cardFade(v));
        barFade_->setOpacity(HeaderGeometry::barFade(v));
        // Only the visible layer takes taps.
        card_->setAttribute(Qt::WA_TransparentForMouseEvents, v > 0.55);
        bar_->setAttribute(Qt::WA_TransparentForMouseEvents, v < 0.45);
        card_->setVisible(HeaderGeometry::cardFade(v) > 0);
        bar_->setVisible(HeaderGeometry::barFade(v) > 0);
        // From 0.45 to 0.55 both layers accept the mouse, so the stacking order decides: the bar
        // gets the taps where the two overlap.
        bar_->raise();
        cardOpacity_ = HeaderGeometry::cardFade(v);
        barOpacity_ = HeaderGeometry::barFade(v);
    }

    qreal cardOpacity() const { return cardOpacity_; }
    qreal barOpacity() const { return barOpacity_; }

private:
    AppNestedPageHeader *title_;
    QWidget *titleClip_;
    QGraphicsOpacityEffect *titleFade_ = nullptr;
    PriceCard *card_;
    PriceStickySummaryBar *bar_;
    QGraphicsOpacityEffect *cardFade_;
    QGraphicsOpacityEffect *barFade_;
    qreal cardOpacity_ = 1;
    qreal barOpacity_ = 0;
};

PriceAdjustmentMobileLayout::PriceAdjustmentMobileLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                                                         std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , scroll_(new QScrollArea(this))
    , topSpacer_(new QWidget)
    , adjustment_(new PriceAdjustmentAdjustmentPanel(state))
    , banner_(new PriceAdjustmentBelowCostBanner)
    , footer_(new PriceAdjustmentFooterActions(state, true, std::move(onConfirm)))
    , priceCard_(new PriceCard(state))
    , bar_(new PriceStickySummaryBar(state))
    , reveal_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("priceAdjustmentMobileLayout"));
    // Starting heights, so the header can be placed before measure() has run. The bar is not
    // measured later and keeps its value.
    geometry_.titleHeight = PriceAdjustmentConstants::kInitialTitleHeight;
    geometry_.priceCardHeight = PriceAdjustmentConstants::kInitialPriceCardHeight;
    geometry_.collapsedBarHeight = PriceAdjustmentConstants::kCollapsedBarHeight;

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(PriceAdjustmentConstants::kGap);
    columnLayout->addWidget(new PriceAdjustmentOfferPriceNotice(state));
    columnLayout->addWidget(adjustment_);
    columnLayout->addWidget(banner_);
    columnLayout->addWidget(footer_);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(PriceAdjustmentConstants::kGap, 0, PriceAdjustmentConstants::kGap, PriceAdjustmentConstants::kGap * 2);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(topSpacer_);
    contentLayout->addWidget(new FormCardWidthLimiter(column, PriceAdjustmentConstants::kFormMaxWidth));
    contentLayout->addStretch(1);

    scroll_->setObjectName(QStringLiteral("priceAdjustmentScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the background fill of its widget on.
    content->setAutoFillBackground(false);
    AppScrollNotifier::attach(scroll_);

    // Created in the body because it needs priceCard_ and bar_, and ahead of the connections and
    // calls below that end in placeHeader(), which dereferences header_.
    header_ = new Header(priceCard_, bar_, std::move(onBack));
    header_->setParent(this);
    header_->setBackdrop(scroll_->viewport());
    header_->raise();

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeHeader(); });
    const auto refreshBanner = [this] { banner_->setVisible(state_->buildViewData().isBelowCost); };
    connect(state_, &PriceAdjustmentState::changed, this, refreshBanner);
    // Waits for the event loop so that every slot of this signal, the price card's own refresh
    // among them, has run before the card is measured. With this as context the call is dropped if
    // the layout is destroyed first.
    connect(state_, &PriceAdjustmentState::changed, this, [this] { QTimer::singleShot(0, this, [this] { measure(); }); });
    // Sets the starting state without waiting for a signal. The banner already has a parent
    // through columnLayout; shown without one it would open as a window.
    refreshBanner();

    reveal_->setDuration(kRevealMs);
    reveal_->setEasingCurve(QEasingCurve::OutCubic);
    connect(reveal_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        geometry_.chromeReveal = value.toReal();
        placeHeader();
    });
    connect(&AppShellController::instance(), &AppShellController::chromeVisibleChanged, this,
            [this] { updateChromeTarget(AppShellController::instance().animate()); });
    // A changed setting takes effect at once, while the controller's signal above passes on its
    // own choice of animation.
    connect(&AppSettings::instance(), &AppSettings::autoHideChromeOnScrollChanged, this,
            [this] { updateChromeTarget(false); });

    // After the first frame the shell chrome shows, so the title is never hidden on arrival.
    QTimer::singleShot(0, this, [] {
        if (AppSettings::instance().autoHideChromeOnScroll())
            AppShellController::instance().showChrome(true);
    });
    // Puts the reveal on its target and gives the header its first placement, before any resize.
    updateChromeTarget(false);
}

// The call is queued on the controller, because one queued on this widget would be dropped with
// it. The lambda captures nothing, so it can run after the widget is gone.
PriceAdjustmentMobileLayout::~PriceAdjustmentMobileLayout()
{
    // The shell never stays hidden after this screen is left.
    QTimer::singleShot(0, &AppShellController::instance(), [] { AppShellController::instance().showChrome(false); });
}

QWidget *PriceAdjustmentMobileLayout::header() const
{
    return header_;
}

// Judges the size of the whole window, since this widget may fill just a part of it.
bool PriceAdjustmentMobileLayout::isPhone() const
{
    const QWidget *w = window();
    return AppShellLayout::isPhone(QSizeF(w ? w->size() : size()));
}

qreal PriceAdjustmentMobileLayout::cardOpacity() const
{
    return header_->cardOpacity();
}

qreal PriceAdjustmentMobileLayout::barOpacity() const
{
    return header_->barOpacity();
}

void PriceAdjustmentMobileLayout::updateChromeTarget(bool animate)
{
    // All three conditions are needed to hide the title. With auto-hide off, or in a window that
    // is no phone, the target is 1 even while the shell reports its chrome as hidden.
    const bool hidden = isPhone() && AppSettings::instance().autoHideChromeOnScroll()
                        && !AppShellController::instance().chromeVisible();
    const qreal target = hidden ? 0 : 1;
    // Stopped first, so that a running animation cannot overwrite the value set below.
    reveal_->stop();
    if (!animate || qFuzzyCompare(geometry_.chromeReveal, target)) {
        geometry_.chromeReveal = target;
        placeHeader();
        return;
    }
    // Starts from the present value, so a reversal on the way causes no jump: if hiding has
    // reached 0.4 when the chrome returns, it runs from 0.4 to 1.
    reveal_->setStartValue(geometry_.chromeReveal);
    reveal_->setEndValue(target);
    reveal_->start();
}

void PriceAdjustmentMobileLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    measure();
    // measure() places the header just when a height changed, so this call covers a resize that
    // alters the width alone.
    placeHeader();
}

void PriceAdjustmentMobileLayout::measure()
{
    bool changed = false;
    const qreal title = std::max<qreal>(header_->titleNaturalHeight() + geometry_.topPadding,
                                        geometry_.topPadding + kTitleFallback);
    if (std::abs(title - geometry_.titleHeight) >= kMeasureThreshold) {
        geometry_.titleHeight = title;
        changed = true;
    }
    const int inner = std::min(width() - 16, PriceAdjustmentConstants::kFormMaxWidth);
    const qreal card = priceCard_->hasHeightForWidth() ? priceCard_->heightForWidth(inner)
                                                       : priceCard_->sizeHint().height();
    // The last height stays when the card reports 0 or less, such as an invalid size hint of -1,
    // so the header does not collapse on it.
    if (card > 0 && std::abs(card - geometry_.priceCardHeight) >= kMeasureThreshold) {
        geometry_.priceCardHeight = card;
        changed = true;
    }
    if (changed)
        placeHeader();
}

void PriceAdjustmentMobileLayout::placeHeader()
{
    const qreal shrink = scroll_->verticalScrollBar()->value();
    // The content starts under the expanded header and scrolls up beneath it.
    topSpacer_->setFixedHeight(int(std::ceil(geometry_.maxExtent())));
    // With a 56 px title, no padding, full reveal and heights of 176 and 76 the header goes from
    // 248 to 148: an offset of 30 gives 218, one of 300 gives 148. The reveal moves both ends
    // alike, so the shrink range and the fades do not depend on it.
    const qreal extent = std::clamp(geometry_.maxExtent() - shrink, geometry_.minExtent(), geometry_.maxExtent());
    header_->setGeometry(0, 0, width(), int(std::ceil(extent)));
    header_->place(geometry_, shrink);
}

bool PriceAdjustmentMobileLayout::event(QEvent *event)
{
    if (event->type() == ScrollNotificationEvent::eventType())
        onChromeScroll(event);
    return QWidget::event(event);
}

void PriceAdjustmentMobileLayout::onChromeScroll(QEvent *event)
{
    const ScrollNotification &n = static_cast<ScrollNotificationEvent *>(event)->notification();
    AppShellController &shell = AppShellController::instance();
    // Brings back chrome that was hidden earlier, once the window has outgrown a phone or the
    // setting is off.
    if (!isPhone() || !AppSettings::instance().autoHideChromeOnScroll()) {
        shell.showChrome();
        return;
    }
    if (shell.chromeVisible()) {
        // Passes the default title height plus the padding, not the measured titleHeight.
        shell.handleChromeScrollNotification(n, 56 + geometry_.topPadding);
        return;
    }
    // With the chrome hidden, one drag update has to go beyond 3 in the negative direction to
    // bring it back: -5 does, -3 does not, and movement that is no drag is ignored. The delta may
    // be absent, so it is tested before it is read.
    if (n.kind == ScrollNotification::Kind::update && n.fromDrag && n.delta && *n.delta < -3)
        shell.showChrome();
}

} // namespace features::offers
