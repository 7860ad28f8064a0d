#include "features/calculator/pages/tank_configurator_page.h"

#include "common/dashboard/zoziv_dashboard_constants.h"
#include "core/localization/label_translation.h"
#include "features/calculator/widgets/compact_volume_card.h"
#include "features/calculator/widgets/installation_space_card.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/calculator/widgets/tank_configurator_controls_card.h"
#include "features/calculator/widgets/tank_configurator_stats_row.h"
#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"
#include "features/calculator/widgets/thickness_table.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/jump_scroll_views_to_top.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr int kMaxContentWidth = 1280;
constexpr int kGap = 8;
constexpr int kStatsGap = 16;
constexpr int kWideLeftColumn = 420;
constexpr qreal kWideMinWidth = 900;
constexpr qreal kMediumMinWidth = 600;

QVBoxLayout *column(QWidget *host)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    return layout;
}

// A column of the two-column arrangements; its share of the width is set by the row's stretch.
QWidget *columnWidget(const QList<QWidget *> &items, const QString &name)
{
    auto *host = new QWidget;
    host->setObjectName(name);
    host->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QVBoxLayout *layout = column(host);
    for (QWidget *item : items)
        layout->addWidget(item);
    layout->addStretch(1);
    return host;
}

// The list beside the controls: the drawing, on a phone held sideways the compact volume,
// and the thickness table.
QList<QWidget *> workspace(bool phoneLandscape, bool wide, bool pricing)
{
    QList<QWidget *> items{new TankConfiguratorVisualizerPanel(wide)};
    if (phoneLandscape)
        items.append(new CompactVolumeCard(pricing));
    items.append(new ThicknessTable(false));
    return items;
}

// The one list of narrow windows, after the controls.
QList<QWidget *> mobileScroll(bool pricing)
{
    return {new TankConfiguratorVisualizerPanel(false), new CompactVolumeCard(pricing), new ThicknessTable(false),
            new InstallationSpaceCard};
}

QString objectNameOf(TankConfiguratorPage::Layout layout)
{
    switch (layout) {
    case TankConfiguratorPage::Layout::wide: return QStringLiteral("tankConfiguratorWideLayout");
    case TankConfiguratorPage::Layout::medium: return QStringLiteral("tankConfiguratorMediumLayout");
    case TankConfiguratorPage::Layout::mobileLandscape: return QStringLiteral("tankConfiguratorMobileLandscapeLayout");
    case TankConfiguratorPage::Layout::mobile: return QStringLiteral("tankConfiguratorMobileLayout");
    }
    return {};
}

} // namespace

// The page body: the stats row of the wider arrangements above one scroll view that holds the
// arrangement chosen for the width. A change of arrangement builds its pieces anew; within one,
// every piece follows the controller by itself.
class TankConfiguratorPage::Body : public QWidget {
public:
    explicit Body(TankConfiguratorPage *page)
        : page_(page)
    {
        setObjectName(QStringLiteral("tankConfiguratorBody"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        topSpacer_ = new QWidget;
        topSpacer_->setFixedHeight(0);
        layout->addWidget(topSpacer_);
        statsSlot_ = new QVBoxLayout;
        statsSlot_->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(statsSlot_);
        statsGap_ = new QWidget;
        statsGap_->setFixedHeight(kStatsGap);
        layout->addWidget(statsGap_);

        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("tankConfiguratorScroll"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        AppScrollNotifier::attach(scroll_);
        layout->addWidget(scroll_, 1);
    }

    QScrollArea *scroll() const { return scroll_; }
    std::optional<Layout> layout() const { return layout_; }

    // Builds the arrangement again, for a change of who may see prices.
    void rebuild()
    {
        layout_.reset();
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange)
            applyInsets();
        // The arrangement also depends on the window (a phone held sideways), which is not the
        // window of the page's first layout when the shell builds the page before placing it,
        // and the page may have been laid out while the tab was hidden: it is chosen again
        // whenever the page is shown or moves, and whenever its window changes size.
        if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
            watchWindow();
            arrange();
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == watchedWindow_ && event->type() == QEvent::Resize)
            arrange();
        return QWidget::eventFilter(watched, event);
    }

private:
    void watchWindow()
    {
        QWidget *current = window();
        if (current == watchedWindow_ || current == this)
            return;
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = current;
        watchedWindow_->installEventFilter(this);
    }

    void arrange()
    {
        const Layout wanted = layoutFor(ZozivDashboardConstants::isPhoneLandscape(this), width());
        if (layout_ == wanted)
            return;
        layout_ = wanted;
        build(wanted);
    }

    void build(Layout layout)
    {
        const bool pricing = page_->showsPricing();
        const std::optional<RevisionRequestContext> revision = page_->revision_;
        QProperty<bool> *submitting = &page_->revisionSubmitting_;
        const bool revisionMode = revision.has_value();

        if (stats_)
            delete stats_;
        const bool withStats = layout == Layout::wide || layout == Layout::medium;
        if (withStats) {
            stats_ = new TankConfiguratorStatsRow(pricing);
            statsSlot_->addWidget(stats_);
        }
        statsGap_->setVisible(withStats);

        auto *content = new QWidget;
        content->setObjectName(objectNameOf(layout));
        auto *outer = new QVBoxLayout(content);
        outer->setSpacing(kGap);
        contentLayout_ = outer;

        auto *controls = new TankConfiguratorControlsCard(!revisionMode);
        switch (layout) {
        case Layout::wide: {
            auto *row = new QWidget;
            row->setMaximumWidth(kMaxContentWidth);
            auto *columns = new QHBoxLayout(row);
            columns->setContentsMargins(0, 0, 0, 0);
            columns->setSpacing(kGap);
            QWidget *left = columnWidget(
                {controls, new InstallationSpaceCard, new TankConfiguratorActionsPanel(revision, submitting)},
                QStringLiteral("tankConfiguratorLeftColumn"));
            left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            left->setFixedWidth(kWideLeftColumn);
            columns->addWidget(left);
            columns->addWidget(columnWidget(workspace(false, true, pricing), QStringLiteral("tankConfiguratorWorkspace")), 1);
            // The scaffold already centres the body at this width; the row fills it.
            outer->addWidget(row);
            break;
        }
        case Layout::medium:
        case Layout::mobileLandscape: {
            const bool landscape = layout == Layout::mobileLandscape;
            QList<QWidget *> left{controls, new InstallationSpaceCard};
            QList<QWidget *> right = workspace(landscape, width() > kWideMinWidth, pricing);
            (landscape ? right : left).append(new TankConfiguratorActionsPanel(revision, submitting));
            auto *columns = new QHBoxLayout;
            columns->setSpacing(kGap);
            columns->addWidget(columnWidget(left, QStringLiteral("tankConfiguratorLeftColumn")), 45);
            columns->addWidget(columnWidget(right, QStringLiteral("tankConfiguratorWorkspace")), 55);
            outer->addLayout(columns);
            break;
        }
        case Layout::mobile: {
            outer->addWidget(controls);
            for (QWidget *item : mobileScroll(pricing))
                outer->addWidget(item);
            outer->addWidget(new TankConfiguratorActionsPanel(revision, submitting));
            break;
        }
        }
        outer->addStretch(1);

        // The old arrangement goes with the new one in place, so the scroll view is never empty.
        delete scroll_->takeWidget();
        scroll_->setWidget(content);
        // The page background shows through (setWidget turns the fill on).
        content->setAutoFillBackground(false);
        applyInsets();
    }

    // Content starts 8 px below the bars over the page and ends 8 px above the ones under it;
    // with the stats row on top, the row takes the top inset and the scroll view starts below.
    void applyInsets()
    {
        const QMargins insets = AppViewInsets::of(this);
        const bool withStats = stats_ != nullptr;
        topSpacer_->setFixedHeight(withStats ? insets.top() + kGap : 0);
        if (contentLayout_)
            contentLayout_->setContentsMargins(0, withStats ? kGap : insets.top() + kGap, 0, insets.bottom() + kGap);
    }

    TankConfiguratorPage *page_;
    QWidget *topSpacer_;
    QVBoxLayout *statsSlot_;
    QWidget *statsGap_;
    QPointer<QWidget> stats_;
    QScrollArea *scroll_;
    QPointer<QVBoxLayout> contentLayout_;
    std::optional<Layout> layout_;
    QPointer<QWidget> watchedWindow_;
};

TankConfiguratorPage::TankConfiguratorPage(QWidget *parent)
    : QWidget(parent)
{
    setUpFrame();
    // Selecting the tab (and the tab being selected already) shows the page from its top.
    connect(&AppShellController::instance(), &AppShellController::selectedTabChanged, this,
            &TankConfiguratorPage::onSelectedTab);
    onSelectedTab(AppShellController::instance().selectedTab());
}

TankConfiguratorPage::TankConfiguratorPage(RevisionRequestContext revision,
                                           std::shared_ptr<ConfiguratorPricingAccess> pricing, QWidget *parent)
    : QWidget(parent)
    , revision_(std::move(revision))
    , pricing_(std::move(pricing))
{
    setUpFrame();
    if (pricing_)
        connect(pricing_.get(), &ConfiguratorPricingAccess::changed, this, [this] { body_->rebuild(); });
}

TankConfiguratorPage::~TankConfiguratorPage() = default;

void TankConfiguratorPage::setUpFrame()
{
    setObjectName(QStringLiteral("tankConfiguratorPage"));
    body_ = new Body(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!revision_) {
        auto *scaffold = new AppTabPageScaffold(QString(), body_, {}, nullptr, kMaxContentWidth);
        VyrelThemeScope::followLanguage(scaffold, [this, scaffold] {
            scaffold->setTitle(LabelTranslation::translate(titleKey()));
        });
        layout->addWidget(scaffold);
        return;
    }
    auto *header = new AppNestedPageHeader(LabelTranslation::translate(titleKey()), std::nullopt, {}, true,
                                           [this] { AppNavigator::popRouteOf(this); });
    VyrelThemeScope::translateLabel(header->titleLabel(), titleKey());
    // The body at most as wide as the content, centred at the top, and kept off the window's
    // edges by the gap the tab's scaffold leaves there too.
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(kGap, 0, kGap, 0);
    body_->setMaximumWidth(kMaxContentWidth);
    row->addWidget(body_);
    layout->addWidget(new AppPageScaffold(centred, header, AppGlassInsetMode::mediaQuery));
}

TankConfiguratorPage::Layout TankConfiguratorPage::layoutFor(bool phoneLandscape, qreal availableWidth)
{
    if (phoneLandscape)
        return Layout::mobileLandscape;
    if (availableWidth > kWideMinWidth)
        return Layout::wide;
    if (availableWidth > kMediumMinWidth)
        return Layout::medium;
    return Layout::mobile;
}

bool TankConfiguratorPage::showsPricing() const
{
    if (!revision_)
        return true;
    return pricing_ && pricing_->canViewConfiguratorPricing(true);
}

QString TankConfiguratorPage::titleKey() const
{
    return revision_ ? QStringLiteral("order_revision_request_title") : QStringLiteral("configurator_title");
}

TankConfiguratorPage::Layout TankConfiguratorPage::currentLayout() const
{
    return body_->layout().value_or(layoutFor(ZozivDashboardConstants::isPhoneLandscape(this), body_->width()));
}

QScrollArea *TankConfiguratorPage::scrollView() const
{
    return body_->scroll();
}

void TankConfiguratorPage::onSelectedTab(int tab)
{
    if (tab != AppShellController::kConfiguratorTab)
        return;
    // After the frame in which the tab shows, so the jump is not undone by its layout.
    QTimer::singleShot(0, this, [this] { jumpScrollViewsToTop({scrollView()}); });
}

} // namespace features::calculator
